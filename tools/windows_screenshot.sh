#!/usr/bin/env bash
# Takes the picture of sesrv.exe for the README's Windows section: runs it on
# the sample log in Wine's own console window, on a virtual X display, and
# saves that window as a PNG.
#
#   tools/windows_screenshot.sh [PATH-TO-SESRV.EXE [OUTPUT.png]]
#
# Defaults: build/windows/sesrv.exe and docs/screen-windows.png. Needs the
# Debian packages wine64, xvfb, x11-utils and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."

exe=$(realpath "${1:-build/windows/sesrv.exe}")
output=$(realpath -m "${2:-docs/screen-windows.png}")
[ -f "$exe" ] || { echo "no program at $exe: build the windows preset first" >&2; exit 1; }
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo "$(dirname "$wine")/wineserver")

work=$(mktemp -d)
display=:$((90 + $$ % 100))
Xvfb "$display" -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
export WINEPREFIX=$work/prefix WINEDEBUG=-all DISPLAY=$display
trap '"$wineserver" -k 2>/dev/null; kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w
mkdir "$work/bbs"
cp examples/ACTIVITY.LOG "$exe" "$work/bbs/"
(cd "$work/bbs" && "$wine" wineconsole cmd /k "sesrv -F 03/01/88 -T 04/01/88" >/dev/null 2>&1 &)
window=""
for _ in $(seq 100); do
    window=$(xwininfo -root -tree | awk '/conhost\.exe.*cmd|cmd\.exe.*conhost/ { print $1; exit }')
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "Wine's console window never came up" >&2; exit 1; }
sleep 3  # the first card drawn
import -window "$window" "$output"
echo "$output"
