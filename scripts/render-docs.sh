#!/usr/bin/env bash
# Renders the README's pictures of the stand-in renderer through the real DLL under Wine:
# docs/preview.png (the default settings), docs/sheet.png (threshold against sharpness) and
# docs/morph.png (a morph between two settings). The README states each picture's size.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p docs
scripts/vael-host preview --size 640x480 --out docs/preview.png
# Dark blue clouds, which show on the pale cube where the weight is low as well as high.
scripts/vael-host sheet "# 1.00 1.00 1.00 0.20 0.80 30.00 50.00 110.00" --out docs/sheet.png
scripts/vael-host morph "# 1.00 1.00 1.00 0.20 0.80 120.00 128.00 128.00" \
  "# 2.00 2.00 0.50 0.50 0.25 40.00 40.00 60.00" --out docs/morph.png
