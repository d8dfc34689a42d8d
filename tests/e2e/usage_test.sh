# The usage screen, the missing log and an empty run, as a person sees them.
source "$(dirname "$0")/lib.sh"

# "?" needs no log and prints plain text when the output is not a terminal.
with_log ""
rm "$WORK/run/ACTIVITY.LOG"
run_plain -F '?'
expect_eq "usage status" 0 "$STATUS"
expect_eq "usage line 4" "    FORMAT |  C>SESRV {-F} {-T} {-O} { [filename] } {-U} " "$(sed -n 4p <<<"$OUT")"
case "$OUT" in *$'\e'*) fail "escape sequence in plain output" ;; esac

run_plain -F 03/01/88
expect_eq "missing log status" 2 "$STATUS"
expect_eq "missing log report" "Runtime error 002 at 0100:0010." "$OUT"

# In a terminal: the usage text starts where the cursor stands.
tmux_start '?'
tmux_wait_exit
expect_eq "usage status in a terminal" 0 "$STATUS"
expect_eq "banner row" "SESRV.EXE Ver 1.35  Session Record Viewer for the BBS activity log" "$(tmux_row 2 | sed 's/ *$//')"
expect_eq "terminal modes kept" "$(cat "$WORK/stty.before")" "$(cat "$WORK/stty.after")"

# An empty log: the search screen with its empty box, the cursor left at row 24.
with_log ""
tmux_start
tmux_wait_exit
expect_eq "empty run status" 0 "$STATUS"
# The screen moved up one row for the shell's prompt below it.
expect_eq "empty box top" " ║   ┌────────────────────────────────────────────────────────────────────┐   ║" "$(tmux_row 9)"
expect_eq "empty box inside" " ║   │                                                                    │   ║" "$(tmux_row 14)"
tmux_wait_cursor 1,25 "cursor after the run"

finish
