# A 32-bit build writing a report beyond the 2 and 4 GiB marks, from a log
# of one record over and over: held: a signal ends the run while its full
# blocks are held in memory, past 4 GiB, and the file holds every one of
# them; limit: a file-size limit beyond 4 GiB ends the run with error 101 at
# the place of the block that reaches it, the file cut at the limit.
# Run as the other cross tests, with one more word: held or limit.
source "$(dirname "$0")/cross_lib.sh"
source "$E2E/exact_lib.sh"
mode=${5:?held or limit}

record=$'Y 880315 2105 24 - ALEXANDRA CONSTANTINOPO\r\n  880315 2140\r'
# The record's report line, from the x86-64 build; the line is 82 bytes,
# so its run of lines never meets a block edge the same way twice.
with_log "${record//%/%%}\n"
use_native
run_exact '[ONE.TXT]'
line=$(sed -n '6s/\r$//p' "$WORK/run/ONE.TXT")
expect_eq "the record's report line" 82 $((${#line} + 2))
header_lines '**/**/**' '**/**/**' '*'

# records N: the log of N records, as yes makes them.
records() { yes "$record" | head -n $((2 * $1)); }
# expected N: the report of N records.
expected() {
    printf '%s\r\n' "${HEADER[@]}"
    yes "$line"$'\r' | head -n "$1"
}
# expect_report WHAT BYTES N: the report is the first BYTES of that of N records.
expect_report() {
    expect_eq "$1: size" "$2" "$(stat -c %s "$WORK/run/R.TXT")"
    cmp -s -n "$2" <(expected "$3") "$WORK/run/R.TXT" || fail "$1: the report is not that of the records"
}

case $mode in
held)
    # A regular log past 4 GiB of report by a few batches, then a stretch
    # of nothing that takes the walk far longer than the test to pass: once
    # it reads past the records, every line of theirs is in the report, and
    # the full blocks since the last batch are held in memory.
    n=$(((2 ** 32 + 2 ** 22) / 82))
    due=$(((140 + n * 82) / 128 * 128))
    with_log ""
    records "$n" > "$WORK/run/ACTIVITY.LOG"
    records_size=$(stat -c %s "$WORK/run/ACTIVITY.LOG")
    truncate -s 1T "$WORK/run/ACTIVITY.LOG"
    use_cross
    (cd "$WORK/run" && exec setsid "$SESRV" '[R.TXT]' </dev/null >"$WORK/stdout" 2>"$WORK/stderr") &
    pid=$!
    for _ in $(seq 6000); do
        read_bytes=$(sed -n 's/^rchar: //p' "/proc/$pid/io" 2>/dev/null)
        [ "${read_bytes:-0}" -gt $((records_size + 2 * 65536)) ] && break
        sleep 0.1
    done
    [ "$(stat -c %s "$WORK/run/R.TXT")" -lt "$due" ] || fail "held past 4 GiB: nothing was held"
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null   # no word from the shell on how it ended
    STATUS=$?
    expect_eq "SIGTERM past 4 GiB: status" 143 "$STATUS"
    expect_report "SIGTERM past 4 GiB" "$due" "$n"
    ;;
limit)
    # Beyond 4 GiB, inside a block and inside a batch; the log, a pipe,
    # goes on past it.
    with_log ""
    rm "$WORK/run/ACTIVITY.LOG"
    mkfifo "$WORK/run/ACTIVITY.LOG"
    use_cross
    limit=$((2 ** 32 + 3 * 2 ** 18 + 1000))
    n=$(((limit + 2 ** 20) / 82))
    records "$n" > "$WORK/run/ACTIVITY.LOG" &
    feeder=$!
    # The limit holds for every file the run writes: standard output goes
    # through a pipe, out of its reach.
    (cd "$WORK/run" && setsid -w prlimit --fsize="$limit" "$SESRV" '[R.TXT]' \
        </dev/null 2>"$WORK/stderr" | cat > "$WORK/stdout"; exit "${PIPESTATUS[0]}")
    STATUS=$?
    # Should the run end before it opens the log, the feeder still waits for it.
    kill "$feeder" 2>/dev/null
    wait "$feeder" 2>/dev/null
    expect_eq "limit beyond 4 GiB: status" 101 "$STATUS"
    notice_of R.TXT
    expect_stdout "limit beyond 4 GiB: console" "$NOTICE""Runtime error 101 at 0200:0030."$'\n'
    expect_report "limit beyond 4 GiB" "$limit" "$n"
    ;;
esac
rm -f "$WORK/run/R.TXT" "$WORK/run/ACTIVITY.LOG"

finish
