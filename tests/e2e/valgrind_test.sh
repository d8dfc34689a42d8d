# A few whole runs under valgrind's memcheck: no invalid access, no use of
# uninitialised memory, no leak. Skipped without valgrind, and for a build
# that carries its own sanitizers (the two do not mix).
source "$(dirname "$0")/lib.sh"

if ! command -v valgrind > /dev/null; then
    echo "SKIP: valgrind is not installed"
    finish
fi
if grep -qa __asan_init "$SESRV"; then
    echo "SKIP: this build uses AddressSanitizer"
    finish
fi

# Runs sesrv under memcheck in $WORK/run; sets STATUS (99: memcheck found errors).
run_memcheck() {
    (cd "$WORK/run" && setsid valgrind -q --error-exitcode=99 --leak-check=full \
        --errors-for-leak-kinds=definite,possible "$SESRV" "$@" </dev/null >"$WORK/out" 2>"$WORK/memcheck")
    STATUS=$?
    [ -s "$WORK/memcheck" ] && cat "$WORK/memcheck"
}

with_log ""
cp "$HERE/../../examples/ACTIVITY.LOG" "$WORK/run/ACTIVITY.LOG"

run_memcheck -F 03/01/88 -T 04/01/88 '[REPORT.TXT]'
expect_eq "report run" 0 "$STATUS"
expect_eq "report lines" 42 "$(wc -l < "$WORK/run/REPORT.TXT")"

run_memcheck -U JOHN SMITH
expect_eq "screen run without a terminal" 0 "$STATUS"

run_memcheck '?'
expect_eq "usage" 0 "$STATUS"

rm "$WORK/run/ACTIVITY.LOG"
run_memcheck
expect_eq "missing log" 2 "$STATUS"

finish
