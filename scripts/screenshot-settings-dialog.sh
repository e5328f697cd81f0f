#!/usr/bin/env bash
# Takes the README's picture of the settings dialog, docs/settings-dialog.png: the real
# dialog of the real DLL, opened on the default settings on the Xvfb display and captured.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)" --target ui_tests
mkdir -p docs
VAEL_SCREENSHOT="$PWD/docs/settings-dialog.png" scripts/wine-session.sh \
  scripts/wine-run.sh build/win32/bin/ui_tests.exe \
  --gtest_filter=SettingsDialogScreenshot.CapturesTheOpenDialog
echo "docs/settings-dialog.png written"
