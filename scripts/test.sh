#!/usr/bin/env bash
# Runs every test: the core natively, under AddressSanitizer + UBSan and under ThreadSanitizer,
# a short fuzzing run of the core, then the cross build (vael.dll, the stand-in renderer and
# their tests) under Wine on a display of its own. Each step is one of CMake's workflow presets.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
for preset in native sanitize tsan; do
  echo "== $preset"
  cmake --workflow --preset "$preset"
done

scripts/fuzz.sh 30

echo "== win32 (under Wine)"
scripts/wine-session.sh cmake --workflow --preset win32
