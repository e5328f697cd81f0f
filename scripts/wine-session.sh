#!/usr/bin/env bash
# wine-session.sh COMMAND...: runs COMMAND with a Wine prefix and an Xvfb display of its own,
# then stops that Wine and that display and removes the prefix, so that sessions can run side
# by side and none outlives its command. Each prefix is a copy of one prepared template, made
# once per checkout (creating a prefix takes Wine about ten seconds; a copy, a fraction of one).
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND..." >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
wine_dir=$(cd "$here/.." && pwd)/build/wine
# The template is remade whenever this script, and so its recipe, changes.
template="$wine_dir/template-$(sha256sum "$0" | cut -c1-12)"
export WINEARCH=win32 WINEDEBUG=-all
mkdir -p "$wine_dir"

session=$(mktemp -d "$wine_dir/session.XXXXXX")
display_file="$session/display"
xvfb_pid=""
finish() {
  local status=$?
  if [ -d "$session/prefix" ]; then
    WINEPREFIX="$session/prefix" wineserver -k 2>/dev/null || true
    WINEPREFIX="$session/prefix" wineserver -w 2>/dev/null || true
  fi
  [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; } || true
  rm -rf "$session"
  exit $status
}
trap finish EXIT
trap 'exit 130' INT TERM

# The X server picks a free display itself and names it, so parallel sessions never race for one.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
[ -s "$display_file" ] || { echo "wine-session: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$display_file")"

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

# Wine never writes the system's programs and libraries, so they stay hard links to the
# template's; every other file (the registry, ini files, the user's folders) becomes a copy.
cp -al "$template" "$session/prefix"
find "$session/prefix" -type f ! \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' \
  -o -iname '*.sys' -o -iname '*.nls' \) -exec sh -c \
  'for file; do cp -p "$file" "$file.copy" && mv "$file.copy" "$file"; done' _ {} +
export WINEPREFIX="$session/prefix"

# Kept up for the whole session: every program then starts in a tenth of a second, not seconds.
wineserver -p
# Wine's own services start with the first program and inherit its output; started here,
# they cannot hold a test's output pipe open after the test has ended.
wine cmd.exe /c exit >/dev/null 2>&1 </dev/null
"$@"
