#!/usr/bin/env bash
# wine-session.sh [--displays N] COMMAND...: runs COMMAND with N Wine "displays" of its own
# (default 1), each an Xvfb display with a private Wine prefix, a running Wine server and a
# running desktop, then stops them all and removes the prefixes, so that sessions can run side
# by side and none outlives its command. COMMAND sees the first display as WINEPREFIX and
# DISPLAY; scripts/wine-run.sh moves a CTest test to the display that CTest gave it from the
# resource file named by VAEL_WINE_RESOURCES. Each prefix is a copy of one prepared template,
# made once per checkout (creating a prefix takes Wine about ten seconds; a copy, a fraction).
set -euo pipefail
displays=1
if [ "${1:-}" = --displays ]; then
  displays=$2
  shift 2
fi
[ $# -gt 0 ] && [ "$displays" -ge 1 ] 2>/dev/null ||
  { echo "usage: $0 [--displays N] COMMAND..." >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
wine_dir=$(cd "$here/.." && pwd)/build/wine
# The template is remade whenever this script, and so its recipe, changes.
template="$wine_dir/template-$(sha256sum "$0" | cut -c1-12)"
export WINEARCH=win32 WINEDEBUG=-all
mkdir -p "$wine_dir"

session=$(mktemp -d "$wine_dir/session.XXXXXX")
xvfb_pids=()
finish() {
  local status=$?
  for prefix in "$session"/*/prefix; do
    [ -d "$prefix" ] || continue
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    WINEPREFIX="$prefix" wineserver -w 2>/dev/null || true
  done
  for pid in "${xvfb_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${xvfb_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$session"
  exit $status
}
trap finish EXIT
trap 'exit 130' INT TERM

make_template() {
  local prefix="$1"
  echo "wine-session: preparing a Wine prefix in $prefix" >&2
  WINEPREFIX="$prefix" wineboot -i >/dev/null 2>&1
  # Unmanaged windows: without a window manager Wine waits 2 s for every closed window.
  WINEPREFIX="$prefix" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  # Wine's own fonts (fonts-wine) in the prefix's Fonts folder, where its registry lists them:
  # Debian's Wine looks for them in /usr/share/wine/../fonts, not in /usr/share/wine/fonts
  # where the package puts them, and without them draws "MS Sans Serif" (the dialog's font)
  # and "Tahoma" with DejaVu Sans, which is wider.
  ln -sf /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/"
  WINEPREFIX="$prefix" wineserver -w
}
(
  flock 9
  if [ ! -d "$template" ]; then
    rm -rf "$wine_dir"/template-* "$template.partial"
    make_template "$template.partial"
    mv "$template.partial" "$template"
  fi
) 9>"$wine_dir/template.lock"

# One display: an X server, a prefix, its Wine server and its desktop, in $session/$1/.
start_display() {
  local slot="$session/$1" keeper_input
  mkdir -p "$slot"
  # The X server picks a free display itself and names it, so parallel sessions never race.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$slot/display-number" 2>/dev/null &
  xvfb_pids+=($!)
  # Wine never writes the system's programs and libraries, so they stay hard links to the
  # template's; every other file (the registry, ini files, the user's folders) becomes a copy.
  cp -al "$template" "$slot/prefix"
  find "$slot/prefix" -type f ! \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' \
    -o -iname '*.sys' -o -iname '*.nls' \) -exec sh -c \
    'for file; do cp -p "$file" "$file.copy" && mv "$file.copy" "$file"; done' _ {} +
  for _ in $(seq 100); do [ -s "$slot/display-number" ] && break; sleep 0.1; done
  [ -s "$slot/display-number" ] || { echo "wine-session: Xvfb did not start" >&2; exit 1; }
  echo ":$(head -n 1 "$slot/display-number")" >"$slot/display"

  # Kept up for the whole session: every program then starts in a tenth of a second.
  WINEPREFIX="$slot/prefix" wineserver -p
  # Wine closes its desktop (explorer.exe) a second after the last program that used it has
  # ended; the next program that needs one starts another and waits for it, a second or more
  # for every window test and, when several programs start at once under load, many seconds
  # for one of them. This program waits for input that never comes, and so holds one desktop
  # for the whole session, started here before any test. Wine's services start with it and
  # inherit its output, not a test's, whose pipe they would otherwise hold open.
  mkfifo "$slot/keeper-input"
  exec {keeper_input}<>"$slot/keeper-input"
  WINEPREFIX="$slot/prefix" DISPLAY=$(cat "$slot/display") wine cmd.exe /c 'echo ready& pause' \
    <"$slot/keeper-input" >"$slot/keeper-output" 2>&1 &
  for _ in $(seq 600); do grep -q ready "$slot/keeper-output" 2>/dev/null && return; sleep 0.1; done
  echo "wine-session: Wine's desktop did not start in $slot/prefix" >&2
  exit 1
}

resources='{"version": {"major": 1, "minor": 0}, "local": [{"displays": ['
for id in $(seq 0 $((displays - 1))); do
  start_display "$id"
  resources+="$([ "$id" -eq 0 ] || echo ,){\"id\": \"$id\", \"slots\": 1}"
done
echo "$resources]}]}" >"$session/resources.json"

export VAEL_WINE_SESSION="$session" VAEL_WINE_RESOURCES="$session/resources.json"
export WINEPREFIX="$session/0/prefix"
DISPLAY=$(cat "$session/0/display")
export DISPLAY
"$@"
