# How a run ends when the caller left it odd descriptors: standard output
# closed with no terminal at all, and the report sent into the same pipe as
# the console's own lines; and what a live log that stalls finds on the disk.
source "$(dirname "$0")/lib.sh"
source "$HERE/exact_lib.sh"

with_sample_log() {
    with_log ""
    cp "$HERE/../../examples/ACTIVITY.LOG" "$WORK/run/ACTIVITY.LOG"
}

# ---- Standard output closed ----

# No controlling terminal and standard output closed: every kind of run ends
# at its first console write with the console-write error report on standard
# error, as a write to a closed descriptor fails, and no report is created.
# The timeout only keeps a hanging run from holding the test up.
with_sample_log
for words in "&" "[R.TXT]" "" "?" "--version"; do
    (cd "$WORK/run" && exec timeout 20 setsid -w "$SESRV" $words >&- </dev/null 2>"$WORK/stderr")
    STATUS=$?
    expect_eq "stdout closed, '$words': status" 162 "$STATUS"
    expect_eq "stdout closed, '$words': stderr" "Runtime error 162 at 0300:0010." "$(cat "$WORK/stderr")"
    [ -e "$WORK/run/R.TXT" ] || [ -e "$WORK/run/DAILY.LOG" ] && fail "stdout closed, '$words': a report was created"
done

# Standard input and error closed: neither takes the place of the log or
# the report, and the run is as any other.
run_exact '[R.TXT]'
cp "$WORK/run/R.TXT" "$WORK/expected.rpt"
cp "$WORK/stdout" "$WORK/expected.out"
rm "$WORK/run/R.TXT"
(cd "$WORK/run" && exec setsid -w "$SESRV" '[R.TXT]' <&- 2>&- >"$WORK/stdout")
expect_eq "stdin and stderr closed: status" 0 "$?"
expect_bytes "stdin and stderr closed: report" "$WORK/expected.rpt" "$WORK/run/R.TXT"
expect_bytes "stdin and stderr closed: console" "$WORK/expected.out" "$WORK/stdout"

# ---- The report in the console's own pipe ----

# The piped stream is the notice, the whole report, then the console's line
# end that leaves the cursor at row 24: never a console byte between two of
# the report's blocks.
for name in /dev/stdout /dev/stderr; do
    notice_of "$name"
    { printf '%s' "$NOTICE"; cat "$WORK/expected.rpt"; printf '\n'; } > "$WORK/expected"
    (cd "$WORK/run" && setsid -w "$SESRV" "[$name]" </dev/null 2>&1 | cat > "$WORK/piped"; exit "${PIPESTATUS[0]}")
    expect_eq "report to $name in the console's pipe: status" 0 "$?"
    expect_bytes "report to $name in the console's pipe: stream" "$WORK/expected" "$WORK/piped"
done

# ---- A live log that stalls ----

# A FIFO log fed 300,000 bytes whose writer then stays silent: before the
# walk waits for more, every full block of the report of what came is on the
# disk, as a writer of each block as it fills leaves it; a SIGKILL then loses
# nothing of it.
RECORD='Y 880315 2105 24 - JOHN SMITH\r\n  880315 2140\r\n'
with_log ""
rm "$WORK/run/ACTIVITY.LOG"
mkfifo "$WORK/run/ACTIVITY.LOG"
exec 7<>"$WORK/run/ACTIVITY.LOG"
(cd "$WORK/run" && exec setsid "$SESRV" '[R.TXT]' </dev/null >/dev/null 2>&1 7>&-) &
RUN=$!
for i in $(seq 6666); do printf "$RECORD"; done >&7
john_report 6666
due=$(( $(stat -c %s "$WORK/full.rpt") / 128 * 128 ))
for i in $(seq 100); do
    [ "$(stat -c %s "$WORK/run/R.TXT" 2>/dev/null)" = "$due" ] && break
    sleep 0.1
done
expect_full_blocks "stalled live log: the report on the disk" 6666 "$WORK/run/R.TXT"
kill -KILL "$RUN"
wait "$RUN" 2>/dev/null
exec 7>&-

finish
