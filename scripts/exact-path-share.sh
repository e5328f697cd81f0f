#!/usr/bin/env bash
# How often shading leaves its fast path: the general evaluations (RoundedBlend,
# RoundedQuotient) and the exact ones (ExactBlendOfShares, which every exact blend goes through,
# and ExactQuotient), on each kind of sample that benchmarks/exact_path_share makes, counted at
# their out-of-line functions (RoundedBlendBits and so on). The program is built with gcov's
# counters in build/coverage (the core counts nothing itself), run once per kind, and the
# counters of core/exact_rounding.cpp are read back by exact-path-share.py.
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
  gcov --json-format --stdout "$counters" 2>/dev/null | scripts/exact-path-share.py "$kind" "$count"
done
