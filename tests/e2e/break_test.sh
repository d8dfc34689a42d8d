# Ctrl-C ends a run that waits in the file system (a FIFO with nobody at the
# other end, a writer that stays silent) at once, and a second Ctrl-C ends a
# report walk whose first one is still waiting for the walk's end (an endless
# log). Each ends as any Ctrl-C does: "^C" at the cursor, status 255, the
# terminal handed back, the report holding what had reached the disk.
source "$(dirname "$0")/lib.sh"
source "$HERE/exact_lib.sh"

# broken NAME [TEXT]: the run has ended by the Ctrl-C (and the pane shows TEXT).
broken() {
    tmux_wait_exit
    expect_eq "$1: status" 255 "$STATUS"
    tmux_wait_for "^C"
    [ "${2:-}" ] && tmux_wait_for "$2"
    expect_eq "$1: terminal modes" "$(cat "$WORK/stty.before")" "$(cat "$WORK/stty.after" 2>/dev/null)"
    tmux_wait_for "AFTER RUN"
}

# still_running NAME: after a while the run has not ended.
still_running() {
    sleep 0.5
    [ -s "$WORK/status" ] && fail "$1: the run ended"
}

# The log is a FIFO that no one writes: the open waits.
with_log ""
rm "$WORK/run/ACTIVITY.LOG"
mkfifo "$WORK/run/ACTIVITY.LOG"
tmux_start_bare
still_running "log FIFO without a writer"
tmux_keys C-c
broken "log FIFO without a writer"

# The report is a FIFO that no one reads: the create waits, after the notice.
with_log 'Y 880315 2105 24 - JOHN SMITH\r\n  880315 2140\r\n'
mkfifo "$WORK/run/f"
tmux_start_bare '[f]'
still_running "report FIFO without a reader"
tmux_keys C-c
broken "report FIFO without a reader" "Sending output to FILE :  f"

# The log is a FIFO whose writer sent ten records and then stays silent: the
# read waits. The report keeps the full blocks of what came.
RECORD='Y 880315 2105 24 - JOHN SMITH\r\n  880315 2140\r\n'
with_log ""
rm "$WORK/run/ACTIVITY.LOG"
mkfifo "$WORK/run/ACTIVITY.LOG"
exec 7<>"$WORK/run/ACTIVITY.LOG"
for i in $(seq 10); do printf "$RECORD" >&7; done
tmux_start_bare '[R.TXT]'
still_running "silent log writer"
tmux_keys C-c
broken "silent log writer" "Sending output to FILE :  R.TXT"
exec 7>&-
header_lines '**/**/**' '**/**/**' '*'
printf '%s\r\n' "${HEADER[@]}" > "$WORK/full.rpt"
for i in $(seq 10); do
    printf '%s\r\n' "03/15/88[ 9:05 pm ] - 03/15/88[ 9:40 pm ] V = 2400 <YES> JOHN SMITH" >> "$WORK/full.rpt"
done
head -c $(( $(stat -c %s "$WORK/full.rpt") / 128 * 128 )) "$WORK/full.rpt" > "$WORK/expected.rpt"
expect_bytes "silent log writer: report" "$WORK/expected.rpt" "$WORK/run/R.TXT"

# An endless log: the first Ctrl-C waits for the walk's end, which never
# comes; the second ends the run.
with_log ""
ln -sf /dev/zero "$WORK/run/ACTIVITY.LOG"
tmux_start_bare '[R.TXT]'
tmux_pid > /dev/null
still_running "endless log, at the start"
tmux_keys C-c
still_running "endless log, one Ctrl-C"
tmux_keys C-c
broken "endless log, second Ctrl-C" "Sending output to FILE :  R.TXT"

finish
