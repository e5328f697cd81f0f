#!/usr/bin/env bash
# Runs one 32-bit Windows program under the session's private Wine prefix; CTest's emulator.
# Expects to run inside wine-session.sh, which provides the displays and their prefixes. A
# test that CTest gave a display (RESOURCE_GROUPS "displays:1") runs on that one.
set -euo pipefail
export WINEDEBUG=${WINEDEBUG:--all}
export WINEARCH=win32
: "${WINEPREFIX:?run inside scripts/wine-session.sh}"
if [ -n "${CTEST_RESOURCE_GROUP_0_DISPLAYS:-}" ]; then
  # "id:1,slots:1"
  display=${CTEST_RESOURCE_GROUP_0_DISPLAYS#id:}
  display="$VAEL_WINE_SESSION/${display%%,*}"
  export WINEPREFIX="$display/prefix"
  DISPLAY=$(cat "$display/display")
  export DISPLAY
fi
exec wine "$@"
