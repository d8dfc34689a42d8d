#!/usr/bin/env bash
# Runs a Windows program under Wine, in the tests' own Wine prefix, with no
# display and no Wine diagnostics:
#   bash wine_run.sh PREFIX PROGRAM [ARGUMENTS...]
#   bash wine_run.sh PREFIX --fresh     makes the prefix anew
#   bash wine_run.sh PREFIX --remove    stops its Wine server and removes it
set -u
prefix=$1
shift
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo "$(dirname "$wine")/wineserver")
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

case ${1:-} in
--fresh)
    "$wineserver" -k 2>/dev/null
    rm -rf "$prefix"
    mkdir -p "$prefix"
    "$wine" wineboot --init </dev/null >/dev/null 2>&1
    "$wineserver" -w
    [ -d "$prefix/drive_c" ] || { echo "Wine could not make its prefix in $prefix"; exit 1; }
    ;;
--remove)
    "$wineserver" -k 2>/dev/null
    rm -rf "$prefix"
    ;;
*)
    exec "$wine" "$@"
    ;;
esac
