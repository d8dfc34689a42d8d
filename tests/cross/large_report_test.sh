# A 32-bit build writing a report beyond the 2 and 4 GiB marks, from a log
# that is a pipe fed with one record over and over: held: a signal ends the
# run while the walk waits for the log, past 2 GiB, and the file holds every
# full block; limit: a file-size limit beyond 4 GiB ends the run with error
# 101 at the place of the block that reaches it, the file cut at the limit.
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

# unread_in_pipe FD: the bytes written to it not read yet.
unread_in_pipe() {
    perl -e 'open(my $fd, "<&=", $ARGV[0]) or die; my $n = pack("L", 0);
             ioctl($fd, 0x541B, $n) or die "FIONREAD: $!"; print unpack("L", $n), "\n"' "$1"
}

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

with_log ""
rm "$WORK/run/ACTIVITY.LOG"
mkfifo "$WORK/run/ACTIVITY.LOG"
use_cross
case $mode in
held)
    # Past 2 GiB by a few batches; the run then waits for more log.
    n=$(((2 ** 31 + 2 ** 22) / 82))
    due=$(((140 + n * 82) / 128 * 128))
    exec 7<>"$WORK/run/ACTIVITY.LOG"
    (cd "$WORK/run" && exec setsid "$SESRV" '[R.TXT]' </dev/null >"$WORK/stdout" 2>"$WORK/stderr" 7>&-) &
    pid=$!
    records "$n" >&7
    # Every record read (none left in the pipe), the last batch written,
    # and then time for the last read's records to be put in the report.
    for _ in $(seq 600); do
        [ "$(unread_in_pipe 7)" -eq 0 ] &&
            [ "$(stat -c %s "$WORK/run/R.TXT")" -ge $((due / 2 ** 18 * 2 ** 18)) ] && break
        sleep 0.1
    done
    sleep 2
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null   # no word from the shell on how it ended
    STATUS=$?
    exec 7>&-
    expect_eq "SIGTERM past 2 GiB: status" 143 "$STATUS"
    expect_report "SIGTERM past 2 GiB" "$due" "$n"
    ;;
limit)
    # Beyond 4 GiB, inside a block and inside a batch; the log goes on past it.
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
rm -f "$WORK/run/R.TXT"

finish
