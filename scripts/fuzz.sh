#!/usr/bin/env bash
# Builds the libFuzzer targets over the shader core (fuzz preset: clang, ASan, UBSan) and runs
# each for SECONDS_EACH (default 30) from the committed corpus, the targets side by side, one
# core each. New inputs go to a scratch directory, never into the repository; a crash input is
# kept in build/fuzz/crashes/ and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}

CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)} cmake --workflow --preset fuzz >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
crashes=build/fuzz/crashes
mkdir -p "$crashes"

# fuzz NAME MAX_LEN: one target's run, its log in $scratch/NAME.log.
fuzz() {
  local name=$1 max_len=$2 dictionary=()
  [ -f "tests/fuzz/$name.dict" ] && dictionary=(-dict="tests/fuzz/$name.dict")
  mkdir -p "$scratch/$name"
  "build/fuzz/tests/fuzz/${name}_fuzz" "$scratch/$name" "tests/fuzz/corpus/$name" \
    -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$crashes/$name-" -print_final_stats=1 "${dictionary[@]}" \
    >"$scratch/$name.log" 2>&1
}

# target, longest input worth mutating: a parameter text is at most 255 characters plus a
# few of slack; a shading input is 68 bytes of settings, point, colour, samples and source.
targets=(parameter_string:300 cloud_shading:80)
pids=()
for entry in "${targets[@]}"; do
  echo "== fuzz ${entry%%:*} (${seconds} s)"
  fuzz "${entry%%:*}" "${entry##*:}" &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  name=${targets[i]%%:*}
  log="$scratch/$name.log"
  if ! wait "${pids[i]}"; then
    tail -n 60 "$log"
    echo "fuzz: $name failed; the input is in $crashes/" >&2
    status=1
    continue
  fi
  echo "== fuzz $name:"
  grep -E '^#[0-9]+[[:space:]]+DONE' "$log" || true
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$log" || true
done
exit $status
