#!/usr/bin/env bash
# The main job: builds vael.dll and the stand-in renderer, then renders a preview of the
# default settings through the real DLL under Wine and prints where the image is. Arguments
# go to `vael-host preview` (see `scripts/vael-host preview --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
exec scripts/vael-host preview --out build/preview.png "$@"
