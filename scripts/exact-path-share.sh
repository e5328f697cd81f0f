#!/usr/bin/env bash
# How often shading leaves its quick path: the general evaluations (RoundedBlend,
# RoundedQuotient) and the exact ones (ExactBlendOfShares, which every exact blend goes through,
# and ExactQuotient), on each kind of sample that benchmarks/exact_path_share makes. The program
# is built with gcov's counters in build/coverage (the core counts nothing itself), run once per
# kind, and the counters of core/exact_rounding.cpp are read back.
#   scripts/exact-path-share.sh [COUNT]    COUNT samples of each kind (default 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-1000000}

cmake -S . -B build/coverage -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=--coverage >/dev/null
cmake --build build/coverage -j "$(nproc)" --target exact_path_share >/dev/null
counters=build/coverage/core/CMakeFiles/vael_core.dir/exact_rounding.cpp.gcda

echo "Calls of each out-of-line path, and their share of the channels blended or the samples shaded:"
echo
echo "| Samples | Count | RoundedBlend | exact blends | RoundedQuotient | ExactQuotient |"
echo "|---|---|---|---|---|---|"
for kind in constant ordinary bytes settings any; do
  find build/coverage -name '*.gcda' -delete
  build/coverage/benchmarks/exact_path_share "$kind" "$count"
  gcov --json-format --stdout "$counters" 2>/dev/null | python3 -c '
import json, sys
calls = {}
for line in sys.stdin:
    for unit in json.loads(line)["files"]:
        for function in unit["functions"]:
            name = function["demangled_name"].replace("(anonymous namespace)::", "")
            name = name.split("(")[0].split("::")[-1]
            calls[name] = calls.get(name, 0) + function["execution_count"]
kind, count = sys.argv[1], int(sys.argv[2])
cells = ["%d (%.3g %%)" % (calls.get(n, 0), 100.0 * calls.get(n, 0) / (count * per))
         for n, per in (("RoundedBlend", 3), ("ExactBlendOfShares", 3), ("RoundedQuotient", 1),
                        ("ExactQuotient", 1))]
print("| %s | %d | %s |" % (kind, count, " | ".join(cells)))
' "$kind" "$count"
done
