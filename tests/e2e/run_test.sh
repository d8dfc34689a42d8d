# The run as a process: exit statuses, the run-time error report on stdout,
# "?" before anything else, and "@" taken from the system date.
source "$(dirname "$0")/lib.sh"
source "$HERE/exact_lib.sh"

# A missing log ends the run before any output: the bare report on stdout,
# status 2, no report file.
with_log ""
rm "$WORK/run/ACTIVITY.LOG"
for args in "" "[R.TXT]" "-F 03/01/88 [R.TXT] -U JOHN"; do
    # unquoted: split into the words of the command line
    run_exact $args
    expect_eq "missing log, '$args': status" 2 "$STATUS"
    expect_stdout "missing log, '$args'" $'Runtime error 002 at 0100:0010.\n'
done
[ -e "$WORK/run/R.TXT" ] && fail "report created without a log"

# "?" ends the run with the usage screen before the log or the report is
# touched; "&" discards it.
run_exact '[R.TXT]' '?'
expect_eq "usage status" 0 "$STATUS"
expect_eq "usage banner" "$BANNER" "$(sed -n 2p "$WORK/stdout")"
[ -e "$WORK/run/R.TXT" ] && fail "report created for the usage screen"
run_exact '?' '&'
expect_eq "daily preset over ?: status" 2 "$STATUS"

# Normal ends: status 0 in both modes.
with_log 'Y 880301 0800 24 - JOHN SMITH\r\n  880301 0815\r\n'
run_exact
expect_eq "screen mode status" 0 "$STATUS"
run_exact '[R.TXT]'
expect_eq "report mode status" 0 "$STATUS"

# "@" is today: on 15 March 1988 "-F @" starts the window with that day's
# records, "-T @" ends it just before them.
with_log 'Y 880314 2300 24 - JOHN SMITH\r\n  880314 2330\r\nY 880315 0000 24 - JOHN SMITH\r\n  880315 0030\r\nY 880316 0100 96 + SYSOP\r\n  880316 0200\r\n'
run_on_day 1988-03-15 -F @ '[FROM.TXT]'
expect_eq "from today status" 0 "$STATUS"
header_lines 03/15/88 '**/**/**' '*'
expect_lines "from today" "$WORK/run/FROM.TXT" "${HEADER[@]}" \
    "03/15/88[12:00 am ] - 03/15/88[12:30 am ] V = 2400 <YES> JOHN SMITH" \
    "03/16/88[ 1:00 am ] - 03/16/88[ 2:00 am ] I = 9600 <YES> SYSOP"
run_on_day 1988-03-15 -T @ '[TO.TXT]'
expect_eq "to today status" 0 "$STATUS"
header_lines '**/**/**' 03/15/88 '*'
expect_lines "to today" "$WORK/run/TO.TXT" "${HEADER[@]}" \
    "03/14/88[11:00 pm ] - 03/14/88[11:30 pm ] V = 2400 <YES> JOHN SMITH"

finish
