# Report mode as a process: the report byte for byte, the daily report, the
# console notice in plain text, failed creates and writes, and the guard that
# keeps a report from replacing the log it reads.
source "$(dirname "$0")/lib.sh"
source "$HERE/exact_lib.sh"

with_march_log() {
    with_log ""
    cp "$HERE/fixtures/march.log" "$WORK/run/ACTIVITY.LOG"
}

# ---- The report ----

# A month: the window's edges, the report wording, a line that is no record,
# an unknown kind code, nothing read after the Ctrl-Z.
with_march_log
run_exact -F 03/01/88 -T 04/01/88 '[MARCH.TXT]'
expect_eq "march status" 0 "$STATUS"
expect_bytes "march report" "$HERE/fixtures/march_report.txt" "$WORK/run/MARCH.TXT"
notice_of MARCH.TXT
# The notice, then the line end that leaves the cursor at row 24.
expect_stdout "march console" "$NOTICE"$'\n'
expect_bytes "log read by a report run" "$HERE/fixtures/march.log" "$WORK/run/ACTIVITY.LOG"

# An existing report is replaced, not appended to or merged with.
head -c 2000 /dev/zero | tr '\0' 'x' > "$WORK/run/MARCH.TXT"
run_exact -F 03/01/88 -T 04/01/88 '[MARCH.TXT]'
expect_eq "second run status" 0 "$STATUS"
expect_bytes "second run replaces the report" "$HERE/fixtures/march_report.txt" "$WORK/run/MARCH.TXT"

# No record in the window: the header alone.
run_exact -F 12/01/99 -T 01/31/00 '[NONE.TXT]'
expect_eq "empty window status" 0 "$STATUS"
header_lines 12/01/99 01/31/00 '*'
expect_lines "empty window report" "$WORK/run/NONE.TXT" "${HEADER[@]}"

# ---- The daily report ----

with_log 'Y 880314 2300 24 - JOHN SMITH\r\n  880314 2330\r\nY 880315 0900 24 - JOHN SMITH\r\n  880315 0930\r\nY 880316 0100 96 + SYSOP\r\n  880316 0200\r\n'
run_on_day 1988-03-15 '&'
expect_eq "daily status" 0 "$STATUS"
header_lines 03/15/88 '**/**/**' '*'
expect_lines "daily report" "$WORK/run/DAILY.LOG" "${HEADER[@]}" \
    "03/15/88[ 9:00 am ] - 03/15/88[ 9:30 am ] V = 2400 <YES> JOHN SMITH" \
    "03/16/88[ 1:00 am ] - 03/16/88[ 2:00 am ] I = 9600 <YES> SYSOP"
notice_of DAILY.LOG
expect_stdout "daily console" "$NOTICE"$'\n'

# Two-digit years compare as text: in 2026 ("26...") every session of a log
# from the 1980s ("88...") lies after today, so the daily report holds all of
# the sample log, and a window that stops today holds none of it.
with_log ""
cp "$HERE/../../examples/ACTIVITY.LOG" "$WORK/run/ACTIVITY.LOG"
run_exact '[ALL.TXT]'
expect_eq "whole log status" 0 "$STATUS"
run_on_day 2026-12-24 '&'
expect_eq "daily status in 2026" 0 "$STATUS"
expect_eq "daily report in 2026 on a 1988 log: every session" \
    "$(tail -n +6 "$WORK/run/ALL.TXT")" "$(tail -n +6 "$WORK/run/DAILY.LOG")"
[ "$(wc -l < "$WORK/run/DAILY.LOG")" -gt 6 ] || fail "daily report in 2026: too few sessions to tell"
run_on_day 2026-12-24 -T @ '[UNTIL.TXT]'
expect_eq "until today in 2026 on a 1988 log: no session" 5 "$(wc -l < "$WORK/run/UNTIL.TXT")"

# And by the real clock (run again should the date change meanwhile).
with_log ""
for attempt in 1 2; do
    before=$(date +%m/%d/%y)
    run_exact '&'
    [ "$before" = "$(date +%m/%d/%y)" ] && break
done
expect_eq "daily status, real clock" 0 "$STATUS"
header_lines "$before" '**/**/**' '*'
expect_lines "daily header, real clock" "$WORK/run/DAILY.LOG" "${HEADER[@]}"

# ---- Failed creates and writes ----

# A full device: the 140-byte header fills the buffer during its last line,
# so the failure shows in the header.
with_log ""
run_exact '[/dev/full]'
expect_eq "full disk status" 101 "$STATUS"
notice_of /dev/full
expect_stdout "full disk at the header" "$NOTICE"$'Runtime error 101 at 0200:0020.\n'

# A 127-byte header (empty from date, to date "-F ") never fills the buffer:
# the failure shows at the close, after the end of run's line end.
run_exact '[/dev/full]' -T -F
expect_eq "full disk at the close status" 101 "$STATUS"
expect_stdout "full disk at the close" "$NOTICE"$'\nRuntime error 101 at 0200:0040.\n'

run_exact '[NODIR/R.TXT]'
expect_eq "missing directory status" 3 "$STATUS"
notice_of NODIR/R.TXT
expect_stdout "missing directory" "$NOTICE"$'Runtime error 003 at 0200:0010.\n'
[ -e "$WORK/run/NODIR" ] && fail "missing directory was created"

mkdir "$WORK/run/SUB"
run_exact '[SUB]'
expect_eq "directory as report status" 5 "$STATUS"
notice_of SUB
expect_stdout "directory as report" "$NOTICE"$'Runtime error 005 at 0200:0010.\n'

# ---- The log is never the report ----

with_march_log
ln -s ACTIVITY.LOG "$WORK/run/LINK.LOG"
ln "$WORK/run/ACTIVITY.LOG" "$WORK/run/HARD.LOG"
names=(ACTIVITY.LOG ./ACTIVITY.LOG LINK.LOG HARD.LOG)
# A report name holds at most 40 characters, so only a short absolute path can be tried.
absolute="$(cd "$WORK/run" && pwd -P)/ACTIVITY.LOG"
if [ ${#absolute} -le 40 ]; then
    names+=("$absolute")
else
    echo "note: $absolute is longer than a report name; absolute path not tried"
fi
for name in "${names[@]}"; do
    run_exact -F 03/01/88 "[$name]"
    expect_eq "report named $name: status" 5 "$STATUS"
    notice_of "$name"
    expect_stdout "report named $name" "$NOTICE"$'Runtime error 005 at 0200:0008.\n'
    expect_bytes "log kept when the report is named $name" "$HERE/fixtures/march.log" "$WORK/run/ACTIVITY.LOG"
done
[ -L "$WORK/run/LINK.LOG" ] || fail "the link to the log was replaced"

# ---- Nor the file the console's lines go to ----

# Standard output in the report file: the file keeps only what the console
# wrote, the notice and the error report, and no report is created over it.
(cd "$WORK/run" && setsid -w "$SESRV" '[R.TXT]' </dev/null >R.TXT 2>"$WORK/stderr")
STATUS=$?
expect_eq "report is stdout: status" 5 "$STATUS"
notice_of R.TXT
printf '%s' "$NOTICE"$'Runtime error 005 at 0200:000C.\n' > "$WORK/expected"
expect_bytes "report is stdout: the file" "$WORK/expected" "$WORK/run/R.TXT"
# Standard error appending to it, by another name: the file is untouched.
printf 'kept\n' > "$WORK/run/R.TXT"
(cd "$WORK/run" && setsid -w "$SESRV" '[./R.TXT]' </dev/null >"$WORK/stdout" 2>>R.TXT)
STATUS=$?
expect_eq "report is stderr: status" 5 "$STATUS"
notice_of ./R.TXT
expect_stdout "report is stderr" "$NOTICE"$'Runtime error 005 at 0200:000C.\n'
expect_eq "report is stderr: the file" "kept" "$(cat "$WORK/run/R.TXT")"
# A pipe behind standard output takes the report as well.
(cd "$WORK/run" && setsid -w "$SESRV" -F 03/01/88 -T 04/01/88 '[/dev/stdout]') </dev/null 2>"$WORK/stderr" |
    cat >"$WORK/piped"
expect_eq "report into the stdout pipe: status" 0 "${PIPESTATUS[0]}"
grep -qF "$(head -n 1 "$HERE/fixtures/march_report.txt")" "$WORK/piped" || fail "report into the stdout pipe: no report"

finish
