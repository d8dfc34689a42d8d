# The benchmark's awk program stands in for sesrv only while the two agree:
# on generated logs its reports equal sesrv's byte for byte, for every record,
# one user and one month.
source "$(dirname "$0")/lib.sh"

BENCH="$HERE/../../bench"
command -v mawk >/dev/null || { fail "mawk is missing (Debian package mawk)"; finish; }
"${CXX:-c++}" -O2 -std=c++20 -o "$WORK/make_log" "$BENCH/make_log.cpp" || { fail "make_log does not build"; finish; }

# compare WHAT AWK-OPTIONS -- SESRV-WORDS: both reports of the log in $WORK/run.
compare() {
    local what=$1 awk_options=()
    shift
    while [ "$1" != "--" ]; do awk_options+=("$1"); shift; done
    shift
    rm -f "$WORK/run/SESRV.RPT"
    run_plain "$@"
    expect_eq "$what: sesrv status" 0 "$STATUS"
    (cd "$WORK/run" && mawk "${awk_options[@]}" -f "$BENCH/report.awk" ACTIVITY.LOG > AWK.RPT) ||
        fail "$what: mawk failed"
    if ! cmp -s "$WORK/run/SESRV.RPT" "$WORK/run/AWK.RPT"; then
        fail "$what: the reports differ"
        cmp "$WORK/run/SESRV.RPT" "$WORK/run/AWK.RPT" | head -3
    fi
    # An empty report would agree too easily.
    [ "$(wc -l < "$WORK/run/SESRV.RPT")" -gt 100 ] || fail "$what: too few records to tell"
}

# Two random start values; 3 MiB spans many of the reader's blocks.
for start in 1 1988; do
    with_log ""
    "$WORK/make_log" 3M "$start" "$WORK/run/ACTIVITY.LOG" || fail "make_log $start"
    grep -q $'\r\n' "$WORK/run/ACTIVITY.LOG" || fail "no CR LF line ends"
    compare "every record ($start)" -- -F '**/**/**' -T '**/**/**' '[SESRV.RPT]'
    compare "one user ($start)" -v user='JOHN SMITH' -- '[SESRV.RPT]' -U JOHN SMITH
    compare "one month ($start)" -v from=03/01/90 -v to=04/01/90 -- -F 03/01/90 -T 04/01/90 '[SESRV.RPT]'
done

# The generator gives the same log for the same size and start value.
"$WORK/make_log" 256K 7 "$WORK/a.log"
"$WORK/make_log" 256K 7 > "$WORK/b.log"
cmp -s "$WORK/a.log" "$WORK/b.log" || fail "make_log is not repeatable"
[ "$(stat -c %s "$WORK/a.log")" -le $((256 << 10)) ] || fail "make_log wrote more than asked"

finish
