# The ZIP for Windows: cpack run on this build tree gives one folder with
# sesrv.exe (needing no DLL but Windows' own), the README, the manual as
# text, the licence when there is one, and the sample log, on which the
# unpacked program makes the sample report.
source "$(dirname "$0")/wine_lib.sh"
BUILD=$(realpath "$4")
CPACK=$5

if ! (cd "$BUILD" && "$CPACK" -G ZIP) >"$WORK/cpack.out" 2>&1; then
    fail "cpack failed"
    cat "$WORK/cpack.out"
    finish
fi
zip=$(ls "$BUILD"/sesrv-*-windows-x86_64.zip 2>/dev/null | head -n 1)
[ -f "$zip" ] || { fail "no ZIP made"; finish; }
mkdir "$WORK/unpacked"
(cd "$WORK/unpacked" && cmake -E tar xf "$zip") || fail "the ZIP does not unpack"
folder=$WORK/unpacked/$(basename "$zip" .zip)

expected="ACTIVITY.LOG README.md sesrv.exe sesrv.txt"
[ -f "$ROOT/LICENSE" ] && expected="ACTIVITY.LOG LICENSE README.md sesrv.exe sesrv.txt"
expect_eq "the ZIP's files" "$expected" "$(ls "$folder" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"
cmp -s "$ROOT/README.md" "$folder/README.md" || fail "README.md is not the README"
cmp -s "$ROOT/examples/ACTIVITY.LOG" "$folder/ACTIVITY.LOG" || fail "ACTIVITY.LOG is not the sample log"
[ -f "$ROOT/LICENSE" ] && { cmp -s "$ROOT/LICENSE" "$folder/LICENSE" || fail "LICENSE is not the licence"; }
grep -q '^NAME' "$folder/sesrv.txt" && grep -q 'sesrv - search a bulletin-board caller log' "$folder/sesrv.txt" ||
    fail "sesrv.txt is not the manual"
grep -q $'\b' "$folder/sesrv.txt" && fail "sesrv.txt holds overstrikes"
grep -q $'\e' "$folder/sesrv.txt" && fail "sesrv.txt holds escape sequences"

# Only Windows' own libraries.
if command -v x86_64-w64-mingw32-objdump >/dev/null; then
    dlls=$(x86_64-w64-mingw32-objdump -p "$folder/sesrv.exe" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | LC_ALL=C sort | tr '\n' ' ')
    expect_eq "sesrv.exe's libraries" "kernel32.dll msvcrt.dll " "$dlls"
fi

# The unpacked program in its own folder, with the log beside it.
(cd "$folder" && setsid -w bash "$WINE_RUN" "$WINE_PREFIX" ./sesrv.exe -F 03/01/88 -T 04/01/88 '[ACTIVITY.RPT]' \
    </dev/null >"$WORK/stdout" 2>&1)
expect_eq "unpacked program's status" 0 "$?"
cmp -s "$ROOT/examples/ACTIVITY.RPT" "$folder/ACTIVITY.RPT" || fail "the unpacked program's report differs from examples/ACTIVITY.RPT"

finish
