# The sample report in examples/ is what sesrv makes of the sample log.
source "$(dirname "$0")/lib.sh"
EXAMPLES=$HERE/../../examples

with_log ""
cp "$EXAMPLES/ACTIVITY.LOG" "$WORK/run/ACTIVITY.LOG"
run_plain -F 03/01/88 -T 04/01/88 '[ACTIVITY.RPT]'
expect_eq "status" 0 "$STATUS"
if ! cmp -s "$EXAMPLES/ACTIVITY.RPT" "$WORK/run/ACTIVITY.RPT"; then
    fail "examples/ACTIVITY.RPT is not what sesrv writes; if the change is meant, remake it with" \
         "(cd examples && sesrv -F 03/01/88 -T 04/01/88 '[ACTIVITY.RPT]')"
    diff <(od -c "$EXAMPLES/ACTIVITY.RPT") <(od -c "$WORK/run/ACTIVITY.RPT") | head -20
fi

finish
