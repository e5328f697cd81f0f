#!/usr/bin/env bash
# Makes the release a renderer user downloads: builds vael.dll and the stand-in renderer and
# packs them with README.txt, LICENSE and SHA256SUMS into dist/vael-VERSION-win32.zip, which
# unpacks into one folder of that name, the same bytes on every run of one commit; prints the
# zip's path, size and SHA-256.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)" --target vael_dll_build vael-host
scripts/package.py build/win32/bin/vael.dll build/win32/bin/vael-host.exe dist
