# Where the run starts in a terminal and what it learns from it: a start low
# in the terminal (the shell's lines above kept, the screen scrolled), a start
# below row 25 of a tall terminal, a resize while a card waits, and keys typed
# before the terminal answered where its cursor stands.
source "$(dirname "$0")/lib.sh"

# John's three calls of March 1988.
with_john_log
TYPICAL=(-F 03/01/88 -T 04/01/88 -U JOHN SMITH)
PROMPT="PRESS ANY KEY TO CONTINUE SEARCH"

# The text of rows 1-ROWS, columns 1-COLUMNS, of the first card's 80x25 screen.
first_card_cut() {
    sed -n '1~2p' "$HERE/expected/first_card.cells" | head -n "$2" |
        perl -CS -ne 'chomp; print substr($_, 0, '"$1"') =~ s/ +$//r, "\n"'
}

# The program behind a shell that has printed LINES_BEFORE lines.
REAL_SESRV="$SESRV"
cat > "$WORK/low.sh" <<EOS
#!/bin/sh
i=1; while [ \$i -le \$LINES_BEFORE ]; do echo "LINE \$i"; i=\$((i + 1)); done
exec '$REAL_SESRV' "\$@"
EOS
chmod +x "$WORK/low.sh"
SESRV="$WORK/low.sh"

# LINE FIRST to LINE LAST, one a line.
shell_lines() {
    local i
    for i in $(seq "$1" "$2"); do echo "LINE $i"; done
}
BANNER="SESRV.EXE Ver 1.35  Session Record Viewer for the BBS activity log"
NOTICE=" Sending output to FILE :  R.TXT"

# ---- Starting low ----

# The cursor on row 23: the notice's four line ends scroll the screen up two
# rows, the shell's lines with it; the two at the top go to the history.
export LINES_BEFORE=22
tmux_start_then ':' '[R.TXT]'
tmux_wait_exit
expect_eq "start on row 23: status" 0 "$STATUS"
tmux_wait_rows 1 "$(shell_lines 3 22)"$'\n\n'"$BANNER"$'\n\n'"$NOTICE"$'\n'
# The shell's prompt goes on the row below the notice, not over it.
tmux_wait_cursor 1,25 "the cursor after a report started on row 23"
expect_eq "start on row 23: the history" "$(shell_lines 1 2)" "$(tmux_screen -S -2 -E -1)"

# ---- Starting below row 25 of a tall terminal ----

# The cursor on row 35 of 40: lines go into the user's scrolling terminal
# where its cursor stands, below row 25 too.
PANE_ROWS=40 LINES_BEFORE=34
tmux_start_then ':' '[R.TXT]'
tmux_wait_exit
expect_eq "start on row 35 of 40: status" 0 "$STATUS"
tmux_wait_rows 1 "$(shell_lines 1 34)"$'\n\n'"$BANNER"$'\n\n'"$NOTICE"$'\n'
tmux_wait_cursor 1,39 "the cursor after a report started on row 35 of 40"
PANE_ROWS=25 LINES_BEFORE=0

# ---- A resize ----

# Shrunk to 20 rows while a card waits: the screen is painted again for the
# new size, rows 21-25 left out (not piled onto the last row).
tmux_start "${TYPICAL[@]}"
tmux_wait_for "$PROMPT"
tmux -L "$TMUX_SOCKET" set-option -g window-size manual
tmux -L "$TMUX_SOCKET" resize-window -x 80 -y 20
tmux_wait_rows 1 "$(first_card_cut 80 20)"
tmux_keys q
tmux_wait_exit
expect_eq "resized: quit status" 0 "$STATUS"

# ---- Keys typed ahead ----

# Typed while the shell still ran something else: they reach the program
# ahead of the terminal's answer to where the cursor stands, and are kept
# for the cards, in order: x goes on at the first card, q quits at the second.
tmux_shell
tmux_type "sleep 1; $(printf '%q ' "$REAL_SESRV" "${TYPICAL[@]}"); echo \"STATUS \$?\""
tmux_keys x q
tmux_wait_for "STATUS 0"
tmux_screen | grep -qF "Login  Date   | 03/15/88" || fail "typed ahead: not quit at the second card"
tmux_screen | grep -qF "$PROMPT" || fail "typed ahead: no card shown"

finish
