#!/usr/bin/env bash
# Runs every test: the core natively, under AddressSanitizer + UBSan and under ThreadSanitizer,
# a short fuzzing run of the core, and the cross build (vael.dll, the stand-in renderer and
# their tests) under Wine on two displays of its own. Each step is one of CMake's workflow
# presets. Two chains share the cores: the cross build with its Wine tests, whose window tests
# leave a core idle much of the time, and beside it, at a lower priority so that it takes only
# what the first leaves, the native presets and the fuzzing. Each chain's output is shown once
# the chain has ended, with the time of each step.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# step NAME COMMAND...: runs COMMAND and says how long it took.
step() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@"
  echo "== $name: $((SECONDS - start)) s"
}

native_chain() {
  renice -n 10 "$BASHPID" >/dev/null
  for preset in native sanitize tsan; do step "$preset" cmake --workflow --preset "$preset"; done
  step fuzz scripts/fuzz.sh 30
}

# Two window tests at a time, one on each display, and a test without windows beside them.
win32_chain() {
  export CTEST_PARALLEL_LEVEL=3
  step "win32 (under Wine)" scripts/wine-session.sh --displays 2 cmake --workflow --preset win32
}

start=$SECONDS
win32_chain >"$logs/win32" 2>&1 &
win32_pid=$!
native_chain >"$logs/native" 2>&1 &
native_pid=$!
status=0
wait "$win32_pid" || status=$?
cat "$logs/win32"
wait "$native_pid" || status=$?
cat "$logs/native"
echo "== all: $((SECONDS - start)) s"
[ "$status" -eq 0 ] || echo "test: failed (exit $status)" >&2
exit "$status"
