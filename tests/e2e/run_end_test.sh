# How a run ends when the caller left it odd descriptors: standard output
# closed with no terminal at all, and the report sent into the same pipe as
# the console's own lines.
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

finish
