# The usage screen, the missing log and an empty run, as a person sees them.
source "$(dirname "$0")/lib.sh"
source "$HERE/exact_lib.sh"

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

# The whole lines "--help" and "--version" end the run like "?", the log
# untouched; "-h", "-V" and any other line start a search as ever.
run_exact '?'
cp "$WORK/stdout" "$WORK/usage.txt"
run_exact --help
expect_eq "--help status" 0 "$STATUS"
expect_bytes "--help is the usage screen" "$WORK/usage.txt" "$WORK/stdout"
run_exact --version
expect_eq "--version status" 0 "$STATUS"
expect_stdout "--version" $'sesrv 1.35\nCopyright (c) 2026 The sesrv developers\n'\
$'MIT License: free to use, change and pass on; without warranty of any kind.\n'
for words in -h -V '--help -F 03/01/88' '--version --help'; do
    run_plain $words
    expect_eq "'$words' searches the missing log" "2 Runtime error 002 at 0100:0010." "$STATUS $OUT"
done

# In a terminal: the usage text starts where the cursor stands.
tmux_start '?'
tmux_wait_exit
expect_eq "usage status in a terminal" 0 "$STATUS"
expect_eq "banner row" "SESRV.EXE Ver 1.35  Session Record Viewer for the BBS activity log" "$(tmux_row 2 | sed 's/ *$//')"
expect_eq "terminal modes kept" "$(cat "$WORK/stty.before")" "$(cat "$WORK/stty.after")"
tmux_start --version
tmux_wait_exit
expect_eq "--version status in a terminal" 0 "$STATUS"
expect_eq "--version in a terminal" "sesrv 1.35" "$(tmux_row 1 | sed 's/ *$//')"

# An empty log: the search screen with its empty box, the cursor left at row 24.
with_log ""
tmux_start
tmux_wait_exit
expect_eq "empty run status" 0 "$STATUS"
# The screen stays where it was, the shell's prompt on the row below its
# lowest row of text.
expect_eq "empty box top" " ║   ┌────────────────────────────────────────────────────────────────────┐   ║" "$(tmux_row 10)"
expect_eq "empty box inside" " ║   │                                                                    │   ║" "$(tmux_row 15)"
tmux_wait_cursor 1,23 "cursor after the run"

finish
