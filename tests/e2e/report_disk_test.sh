# The report under real conditions of the disk: a file-size limit, a full
# device, a small file system, a pipe as the report, and a Ctrl-Break or a
# signal while the walk waits for the log. Whatever ends the run, the file
# holds exactly the 128-byte blocks due by then: every full block before the
# failing one and what the system took of that one, and the last, shorter
# block only after a normal end.
source "$(dirname "$0")/lib.sh"
source "$HERE/exact_lib.sh"

# The bytes of full blocks the program hands over in one write on a regular
# file: this must follow kReportBatchBytes in src/report/report.h.
batch=$((256 * 1024))
# make_log's records take about 75 bytes each in the report.
line_bytes=75

# A log of N records of March 1988, the names of differing lengths.
make_log() {
    mawk -v n="$1" 'BEGIN {
        for (i = 0; i < n; i++) {
            d = 1 + i % 28; h = i % 24; m = i % 60
            printf "Y 8803%02d %02d%02d 24 - CALLER %d%s\r\n", d, h, m, i, substr("XXXXXXXXXX", 1, i % 11)
            printf "  8803%02d %02d%02d\r\n", d, (h + 1) % 24, m
        }
    }'
}

# The place of the statement during which block B (0-based) filled in a
# report of SIZE bytes: the 140-byte header fills block 0, the record lines
# the rest of the full blocks, and the close writes the last, shorter one.
block_place() {
    if [ "$1" -eq 0 ]; then echo 0200:0020
    elif [ "$1" -lt $(($2 / 128)) ]; then echo 0200:0030
    else echo 0200:0040
    fi
}

# expect_cut WHAT KEPT [NAME [FILE]]: the run ended at byte KEPT of the report
# with error 101 at the place of the block that byte lies in; the report
# named NAME (R.TXT), FILE, is the whole report's first KEPT bytes.
expect_cut() {
    local place name=${3:-R.TXT} file=${4:-$WORK/run/R.TXT}
    place=$(block_place $(($2 / 128)) "$size")
    expect_eq "$1: status" 101 "$STATUS"
    head -c "$2" "$WORK/full.txt" > "$WORK/cut.txt"
    expect_bytes "$1: report" "$WORK/cut.txt" "$file"
    notice_of "$name"
    if [ "$place" = 0200:0040 ]; then
        expect_stdout "$1: console" "$NOTICE"$'\n'"Runtime error 101 at $place."$'\n'
    else
        expect_stdout "$1: console" "$NOTICE""Runtime error 101 at $place."$'\n'
    fi
}

# A report of three batches and a bit.
with_log ""
make_log $((batch * 31 / 10 / line_bytes)) > "$WORK/run/ACTIVITY.LOG"
run_exact '[R.TXT]'
expect_eq "whole report: status" 0 "$STATUS"
cp "$WORK/run/R.TXT" "$WORK/full.txt"
size=$(stat -c %s "$WORK/full.txt")
[ "$size" -gt $((3 * batch)) ] && [ $((size % 128)) -ne 0 ] || fail "the report is not of three batches and a bit: $size bytes"

# ---- A file-size limit ----

# On and beside the edges of blocks and batches, and anywhere: the edges of
# the first three batches and of the first block after the first batch.
limits=(0 1 127 128 129 139 140 255 256 4096 65535 65536 65537 65663 65664 65665 131071 131072 131073
        100000 196607 196608 196609 $((batch - 1)) "$batch" $((batch + 1)) $((batch + 127)) $((batch + 128))
        $((batch + 129)) $((2 * batch - 1)) $((2 * batch)) $((2 * batch + 1)) $((5 * batch / 2 + 77))
        $((3 * batch - 1)) $((3 * batch)) $((3 * batch + 1))
        $((size / 128 * 128 - 1)) $((size / 128 * 128)) $((size - 1)) "$size" $((size + 1)))
for limit in "${limits[@]}"; do
    # The limit holds for every file the run writes: standard output goes
    # through a pipe, out of its reach.
    (cd "$WORK/run" && setsid -w prlimit --fsize="$limit" "$SESRV" '[R.TXT]' \
        </dev/null 2>"$WORK/stderr" | cat > "$WORK/stdout"; exit "${PIPESTATUS[0]}")
    STATUS=$?
    if [ "$limit" -ge "$size" ]; then
        expect_eq "limit $limit: status" 0 "$STATUS"
        expect_bytes "limit $limit: report" "$WORK/full.txt" "$WORK/run/R.TXT"
    else
        expect_cut "limit $limit" "$limit"
    fi
done

# ---- A full device and a small file system ----

# A device is written one block at a time: the header's block fails.
run_exact '[/dev/full]'
expect_eq "full device: status" 101 "$STATUS"
notice_of /dev/full
expect_stdout "full device" "$NOTICE"$'Runtime error 101 at 0200:0020.\n'

# tmpfs counts whole pages: the report stops at a page edge, inside the first batch.
mkdir "$WORK/small"
if mount -t tmpfs -o size=20k sesrv-test "$WORK/small" 2>/dev/null; then
    trap 'umount "$WORK/small" 2>/dev/null; tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null; rm -rf "$WORK"' EXIT
    run_exact '[../small/R.TXT]'
    kept=$(stat -c %s "$WORK/small/R.TXT")
    [ $((kept % 4096)) -eq 0 ] && [ "$kept" -gt 0 ] && [ "$kept" -lt "$batch" ] ||
        fail "small file system: $kept bytes kept"
    expect_cut "small file system" "$kept" ../small/R.TXT "$WORK/small/R.TXT"
    umount "$WORK/small"
else
    echo "note: mounting a tmpfs is not permitted here; the small file system is not tried"
fi

# ---- Waiting for the log ----

# The log is a pipe: the test feeds it records and holds it open, so the walk
# waits for more. unread_in_pipe FD: the bytes written to it not read yet.
unread_in_pipe() {
    perl -e 'open(my $fd, "<&=", $ARGV[0]) or die; my $n = pack("L", 0);
             ioctl($fd, 0x541B, $n) or die "FIONREAD: $!"; print unpack("L", $n), "\n"' "$1"
}

# start_on_pipe_log RECORDS REPORT: sesrv writing REPORT from a log pipe fed
# with RECORDS records and held open on descriptor 7; sets PID, and DUE to
# the bytes of full blocks in the report so far (made from the same records
# in a file first). A report named [R.PIPE] is a pipe, read by READER into
# $WORK/piped.txt.
start_on_pipe_log() {
    with_log ""
    make_log "$1" > "$WORK/part.log"
    cp "$WORK/part.log" "$WORK/run/ACTIVITY.LOG"
    run_exact '[PART.TXT]'
    mv "$WORK/run/PART.TXT" "$WORK/part.txt"
    DUE=$(( $(stat -c %s "$WORK/part.txt") / 128 * 128 ))
    rm "$WORK/run/ACTIVITY.LOG"
    mkfifo "$WORK/run/ACTIVITY.LOG"
    exec 7<>"$WORK/run/ACTIVITY.LOG"
    if [ "$2" = '[R.PIPE]' ]; then
        mkfifo "$WORK/run/R.PIPE"
        cat "$WORK/run/R.PIPE" > "$WORK/piped.txt" 7>&- &
        READER=$!
    fi
    # Only the test holds the log open for writing, so closing 7 ends the log.
    (cd "$WORK/run" && exec setsid "$SESRV" "$2" </dev/null >"$WORK/stdout" 2>"$WORK/stderr" 7>&-) &
    PID=$!
    cat "$WORK/part.log" >&7
    local i
    for i in $(seq 100); do
        [ "$(unread_in_pipe 7)" -eq 0 ] && break
        sleep 0.1
    done
    sleep 0.3   # the last read's records are put in the report before the next read waits
}

# A pipe as the report: its reader sees each block as soon as it is full.
start_on_pipe_log 300 '[R.PIPE]'
for i in $(seq 100); do
    [ "$(stat -c %s "$WORK/piped.txt")" -ge "$DUE" ] && break
    sleep 0.1
done
head -c "$DUE" "$WORK/part.txt" > "$WORK/cut.txt"
expect_bytes "pipe as report, while the log waits" "$WORK/cut.txt" "$WORK/piped.txt"
exec 7>&-
wait "$PID"
expect_eq "pipe as report: status" 0 "$?"
wait "$READER"
expect_bytes "pipe as report, at the end" "$WORK/part.txt" "$WORK/piped.txt"

# Ctrl-Break while the walk waits: acted on at the end of the log, before the
# close, so the last, shorter block is not written. 40 records leave every
# full block held; the others a batch written and the blocks after it held.
over_a_batch=$((batch * 3 / 2 / line_bytes))
for records in 40 "$over_a_batch"; do
    start_on_pipe_log "$records" '[R.TXT]'
    [ "$records" -eq 40 ] || [ "$DUE" -gt "$batch" ] || fail "$records records: not more than a batch"
    kill -INT "$PID"
    sleep 0.2
    exec 7>&-
    wait "$PID"
    STATUS=$?
    expect_eq "Ctrl-Break, $records records: status" 255 "$STATUS"
    head -c "$DUE" "$WORK/part.txt" > "$WORK/cut.txt"
    expect_bytes "Ctrl-Break, $records records: report" "$WORK/cut.txt" "$WORK/run/R.TXT"
done

# A signal that ends the run while the walk waits: the full blocks are there.
for signal in TERM HUP; do
    for records in 40 "$over_a_batch"; do
        start_on_pipe_log "$records" '[R.TXT]'
        kill -"$signal" "$PID"
        wait "$PID" 2>/dev/null   # no word from the shell on how it ended
        STATUS=$?
        exec 7>&-
        expect_eq "SIG$signal, $records records: status" $((128 + $(kill -l "$signal"))) "$STATUS"
        head -c "$DUE" "$WORK/part.txt" > "$WORK/cut.txt"
        expect_bytes "SIG$signal, $records records: report" "$WORK/cut.txt" "$WORK/run/R.TXT"
    done
done

finish
