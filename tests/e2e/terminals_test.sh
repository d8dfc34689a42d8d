# A good citizen of every terminal: the same PC screen on a light theme, the
# shell's prompt on a row of its own however the run ends, the user's lines
# kept in the scrollback, resizes, a slow cursor-position answer, output
# shown before a long report, resume over the shell's lines, and pipes,
# files and dumb terminals.
source "$(dirname "$0")/lib.sh"

JOHN=(-F 03/01/88 -T 04/01/88 -U JOHN SMITH)
with_log 'N 880301 0005  L * JOHN SMITH\r\n  880301 0140\r\n'\
'Y 880310 1000 24 + ALEXANDRA CONSTANTINOPOLOUS\r\n  880310 1015\r\n'\
'Y 880315 2105 24 - JOHN SMITH\r\n  880315 2140\r\n'\
'Y 880325 1230 96 + JOHN SMITH\r\n  880325 1300\r\n\032'
FIRST_CARD=$(cat "$HERE/expected/first_card.cells")
PROMPT="PRESS ANY KEY TO CONTINUE SEARCH"
FRAME_BOTTOM=" ╚$(printf '═%.0s' $(seq 76))╝"
SESRV_Q=$(printf '%q' "$SESRV")

# Columns FROM-TO (characters, not bytes) of each line of standard input.
columns() {
    perl -CS -ne 'chomp; print substr($_, '"$1"' - 1, '"$2"' - '"$1"' + 1), "\n"'
}

# The row (1-based) on which the pane shows TEXT first, or nothing.
row_of() {
    tmux_screen | grep -nF -- "$1" | head -1 | cut -d: -f1
}

# Waits until the pane's last line that is not empty reads TEXT; sets LAST_ROW.
wait_last_line() {
    local i
    for i in $(seq 100); do
        LAST_ROW=$(tmux_screen | grep -n . | tail -1 | cut -d: -f1)
        [ "$(tmux_row "$LAST_ROW" | sed 's/ *$//')" = "$1" ] && return 0
        sleep 0.1
    done
    fail "the last line never read: $1"
    tmux_screen
    return 1
}

# The interactive shell's pid and that of the command it runs in the foreground.
shell_child() {
    pgrep -P "$(tmux -L "$TMUX_SOCKET" display-message -p '#{pane_pid}')" | head -1
}

# ---- One PC screen on a light terminal ----

# Black on white by default: every cell of the 80x25 screen is painted in PC
# colours (none in the terminal's own), the lit title pieces too, and the
# screen reads exactly as on a dark terminal.
tmux_start "${JOHN[@]}"
tmux -L "$TMUX_SOCKET" set-option -g window-style 'bg=white,fg=black'
tmux_wait_for "$PROMPT"
tmux_wait_cells "$FIRST_CARD" "the first card on a light terminal"
CELLS=$(tmux_cells)
expect_eq "light terminal: no cell in the terminal's own colours" "" \
    "$(sed -n '2~2p' <<<"$CELLS" | tr -d 'nhi\n')"
expect_eq "light terminal: the lit title pieces bright white on black" \
    "hhhnnnnnhnnnnnnhnnnnnnnnhhhhhhh" "$(sed -n 4p <<<"$CELLS" | cut -c 23-53)"
tmux_keys q
tmux_wait_exit

# ---- The prompt on a row of its own ----

# prompt_below WHAT TEXT [GAP]: after the run the shell's prompt stands alone
# on the row below the pane's row reading TEXT (trailing blanks not counted),
# or GAP empty rows further down.
prompt_below() {
    local what=$1 text=$2 gap=${3:-0} row
    # Typed only once the shell prompts again, so no key lands in the run.
    wait_last_line '$' || return
    tmux_type "echo AFTER"
    tmux_wait_for "AFTER" || return
    row=$(tmux_screen | grep -nxF -- "$text" | tail -1 | cut -d: -f1)
    [ -n "$row" ] || row=$(tmux_screen | sed 's/ *$//' | grep -nxF -- "$text" | tail -1 | cut -d: -f1)
    if [ -z "$row" ]; then
        fail "$what: the pane lost: $text"
        tmux_screen
        return 1
    fi
    expect_eq "$what: the prompt on the row below" "\$ echo AFTER" "$(tmux_row $((row + 1 + gap)) | sed 's/ *$//')"
    [ "$gap" -eq 0 ] || expect_eq "$what: the empty rows kept" "" "$(tmux_screen | sed -n "$((row + 1)),$((row + gap))p" | tr -d ' \n')"
}

# run_in_shell ARGS...: types the program's command line into the shell.
run_in_shell() {
    tmux_type "$SESRV_Q $(printf '%q ' "$@")"
}

# Report mode started low in a full terminal: the notice scrolls to the
# bottom and the prompt goes below it, not over " Sending output".
tmux_shell
tmux_type "seq 40"
run_in_shell '[R.TXT]'
prompt_below "report mode low" " Sending output to FILE :  R.TXT"

# Screen mode, each way out: the whole screen stays, the prompt goes on the
# row below its lowest row of text, the frame's bottom.
for ending in end quit ctrl-c term hup quit-signal; do
    tmux_shell
    run_in_shell "${JOHN[@]}"
    tmux_wait_for "$PROMPT" || continue
    case $ending in
        end) tmux_keys Space; tmux_keys Space; tmux_keys Space ;;
        quit) tmux_keys q ;;
        ctrl-c) tmux_keys C-c ;;
        term) kill -TERM "$(shell_child)" ;;
        hup) kill -HUP "$(shell_child)" ;;
        quit-signal) kill -QUIT "$(shell_child)" ;;
    esac
    case $ending in
        term|hup|quit-signal)
            # The shell says why the program ended on the row below the
            # frame's bottom, not over the card's prompt.
            case $ending in term) word=Terminated ;; hup) word=Hangup ;; *) word=Quit ;; esac
            tmux_wait_for "$word" || continue
            expect_eq "$ending: the shell's line below the screen" "$FRAME_BOTTOM" \
                "$(tmux_row $(( $(row_of "$word") - 1 )) | sed 's/ *$//')"
            expect_eq "$ending: the card's prompt untouched" 1 \
                "$(tmux_screen | grep -cF 'OR [Q] TO QUIT              ║')"
            ;;
        *) prompt_below "$ending" "$FRAME_BOTTOM" ;;
    esac
    [ "$ending" != ctrl-c ] || expect_eq "ctrl-c: ^C stays after the prompt" 1 \
        "$(tmux_screen | grep -c 'TO QUIT    ^C')"
    expect_eq "$ending: the frame's bottom stays" 1 "$(tmux_screen | grep -cxF -- "$FRAME_BOTTOM")"
done

# The run-time error report goes below the notice, the prompt below it.
tmux_shell
run_in_shell '[nodir/x.txt]'
prompt_below "run-time error" "Runtime error 003 at 0200:0010."
expect_eq "run-time error: notice above the report" " Sending output to FILE :  nodir/x.txt" \
    "$(tmux_row $(( $(row_of "Runtime error 003") - 1 )) | sed 's/ *$//')"

# The usage screen: its last line is empty, and it stays whether the screen
# starts at the top (after clear) or scrolls the terminal.
for start in top scrolled; do
    tmux_shell
    if [ "$start" = top ]; then tmux_type "clear"; else tmux_type "seq 40"; fi
    run_in_shell '?'
    prompt_below "usage screen ($start)" "               If this field is omitted then * (ALL NAMES) is defaulted." 1
done

# ---- The scrollback keeps the user's lines ----

tmux_shell
tmux_type "seq 40; $SESRV_Q $(printf '%q ' "${JOHN[@]}")"
tmux_wait_for "$PROMPT"
tmux_keys q
tmux_type "echo AFTER"
tmux_wait_for AFTER
expect_eq "all 40 lines kept above the screen" "$(seq 40)" \
    "$(tmux_screen -S - | grep -x '[0-9][0-9]*' | tail -40)"

# ---- Resizes ----

# Shrinking then growing: the terminal shows the screen and nothing else.
CARD_TEXT=$(sed -n '1~2p' <<<"$FIRST_CARD")
tmux_start "${JOHN[@]}"
tmux_wait_cells "$FIRST_CARD" "the first card before the resizes"
tmux -L "$TMUX_SOCKET" resize-window -x 70 -y 20
sleep 0.5
tmux -L "$TMUX_SOCKET" resize-window -x 132 -y 43
tmux_wait_rows 1 "$CARD_TEXT"
sleep 0.5
expect_eq "after shrink and grow: nothing right of column 80" "" "$(tmux_screen | columns 81 132 | tr -d ' \n')"
expect_eq "after shrink and grow: nothing below row 25" "" "$(tmux_screen | sed -n '26,$p' | tr -d ' \n')"
expect_eq "after shrink and grow: the screen" "$CARD_TEXT" "$(tmux_screen | head -25 | columns 1 80 | sed 's/ *$//')"
tmux_keys q
tmux_wait_exit

# Growing from 80x25: no second copy of the frame's bottom.
tmux_start "${JOHN[@]}"
tmux_wait_cells "$FIRST_CARD" "the first card before growing"
tmux -L "$TMUX_SOCKET" resize-window -x 100 -y 30
sleep 0.5
tmux_wait_rows 1 "$CARD_TEXT"
expect_eq "after growing: one frame bottom" 1 "$(tmux_screen | grep -cF -- "$FRAME_BOTTOM")"
expect_eq "after growing: nothing below row 25" "" "$(tmux_screen | sed -n '26,$p' | tr -d ' \n')"
tmux_keys q
tmux_wait_exit

# ---- Where the user's text ends ----

# Nothing asks the terminal where its cursor stands: a line the cursor
# stands in the middle of (a prompt's text, say) goes up into the
# scrollback with the rest, on a terminal without an alternate screen.
tmux_shell
tmux_type "printf 'PARTIAL LINE: '; env -u TMUX TERM=linux $SESRV_Q -F 03/01/88 -T 03/02/88"
tmux_wait_for "$PROMPT"
tmux_keys q
tmux_type "echo AFTER"
tmux_wait_for "AFTER"
expect_eq "a partial line kept" 1 "$(tmux_screen -S - | grep -c '^PARTIAL LINE: *$')"

PROXY=$HERE/answer_proxy.py
# No answer at all: nothing of the user's screen is cleared.
mkdir -p "$WORK/run/nolog"
tmux_shell
tmux_type "echo KEEP THIS; cd nolog 2>/dev/null; $(printf '%q ' "$PROXY" --drop "$SESRV") -F 03/01/88"
tmux_wait_for "Runtime error 002"
expect_eq "no answer: the user's line kept" 1 "$(tmux_screen | grep -cx 'KEEP THIS')"

# ---- A long report shows its notice at once ----

# The report goes into a named pipe nobody reads yet, so its create blocks;
# the notice must be on the terminal meanwhile.
mkfifo "$WORK/run/BLOCKED.RPT"
tmux_start -O D '[BLOCKED.RPT]'
tmux_wait_for "Sending output to FILE :  BLOCKED.RPT"
cat "$WORK/run/BLOCKED.RPT" > /dev/null
tmux_wait_exit
expect_eq "blocked report: status" 0 "$STATUS"

# ---- Resume in report mode leaves the shell's lines alone ----

tmux_shell
run_in_shell '[BLOCKED.RPT]'
tmux_wait_for "Sending output to FILE :  BLOCKED.RPT"
tmux_keys C-z
tmux_wait_for "Stopped"
tmux_type "fg"
tmux_wait_for "$ fg"
sleep 1
cat "$WORK/run/BLOCKED.RPT" > /dev/null
# Typed only once the shell prompts again, so it is not echoed into the run.
wait_last_line '$'
tmux_type "echo AFTER"
tmux_wait_for "AFTER"
# (fg repeats the job's command line, which wraps where the program's path
# is long: read it joined.)
SHELL_LINES=$(tmux_screen -J)
for line in " Sending output to FILE :  BLOCKED.RPT" "Stopped" "$ fg"; do
    expect_eq "resume: still shown: $line" 1 "$(grep -cF -- "$line" <<<"$SHELL_LINES")"
done
expect_eq "resume: the prompt below the shell's lines" "\$ echo AFTER" \
    "$(sed -n "$(( $(grep -nF "$ fg" <<<"$SHELL_LINES" | cut -d: -f1) + 2 ))p" <<<"$SHELL_LINES" | sed 's/ *$//')"

# ---- Pipes, files and dumb terminals ----

# One page of 25 lines per card, an empty line between, no key awaited.
page() {
    local name=$1 login=$2 logoff=$3 on=$4 off=$5 speed=$6 ansi=$7 kind=$8
    printf '\n                      SESsion Record Viewer :  SESRV\n'
    printf ' ╔%s╗\n' "$(printf '═%.0s' $(seq 76))"
    printf ' ║%-76s║\n' "$(grep -o 'SESRV.EXE.*' <<<"$(sed -n 7p <<<"$FIRST_CARD")" | sed 's/║$//; s/ *$//')" ""
    printf ' ║%-76s║\n' "                      Fields to Use in Search Routine" ""
    printf ' ║%-76s║\n' "    {FROM} |  03/01/88  {TO}   |  04/01/88  {NAME} |  JOHN SMITH" ""
    printf ' ║   ┌%s┐   ║\n' "$(printf '─%.0s' $(seq 68))"
    printf ' ║   │ %-67s│   ║\n' "User's Name   | $name" "Login  Date   | $login" \
        "Logoff Date   | $logoff" "Login  Time   | $on" "Logoff Time   | $off" \
        "Baud   Rate   | $speed" "An ANSI login | $ansi" "Login  Type   | $kind"
    printf ' ║   └%s┘   ║\n' "$(printf '─%.0s' $(seq 68))"
    printf ' ║%-76s║\n' "              PRESS ANY KEY TO CONTINUE SEARCH, OR [Q] TO QUIT" ""
    printf ' ╚%s╝\n\n\n\n' "$(printf '═%.0s' $(seq 76))"
}
{
    page "JOHN SMITH" 03/01/88 03/01/88 "12:05 am" " 1:40 am" "LOCAL ENTRY" NO "*NEW USER LOGIN*"
    echo
    page "JOHN SMITH" 03/15/88 03/15/88 " 9:05 pm" " 9:40 pm" 2400 YES "VISIBLE   LOGIN"
    echo
    page "JOHN SMITH" 03/25/88 03/25/88 "12:30 pm" " 1:00 pm" 9600 YES "INVISIBLE LOGIN"
} > "$WORK/pages.txt"
(cd "$WORK/run" && "$SESRV" "${JOHN[@]}" | cat > "$WORK/piped.txt")
cmp -s "$WORK/pages.txt" "$WORK/piped.txt" || { fail "through a pipe: the cards as pages"; diff "$WORK/pages.txt" "$WORK/piped.txt" | head; }
(cd "$WORK/run" && "$SESRV" "${JOHN[@]}" | grep 'Login  Date' > "$WORK/grep.txt")
expect_eq "through grep: the login dates" "$(printf ' ║   │ %-67s│   ║\n' "Login  Date   | 03/01/88" "Login  Date   | 03/15/88" "Login  Date   | 03/25/88")" \
    "$(cat "$WORK/grep.txt")"

# Into a file from a terminal: the run goes through by itself.
tmux_new_server
tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -c "$WORK/run" \
    bash -c "$SESRV_Q $(printf '%q ' "${JOHN[@]}") > CARDS.TXT; echo \$? > $WORK/status; sleep 30"
tmux_wait_exit
expect_eq "into a file: status" 0 "$STATUS"
cmp -s "$WORK/pages.txt" "$WORK/run/CARDS.TXT" || fail "into a file: the cards as pages"

# A search with no card: the screen once, at the end.
(cd "$WORK/run" && "$SESRV" -F 01/01/99 > "$WORK/none.txt")
expect_eq "no card: one page" 25 "$(wc -l < "$WORK/none.txt")"

# TERM=dumb: the same pages, and not one escape sequence.
tmux_new_server
tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -c "$WORK/run" \
    bash -c "TERM=dumb script -q -e -c '$SESRV_Q $(printf '%q ' "${JOHN[@]}")' $WORK/dumb.typescript > /dev/null; echo \$? > $WORK/status; sleep 30"
tmux_wait_exit
expect_eq "dumb terminal: status" 0 "$STATUS"
expect_eq "dumb terminal: no escape sequence" 0 "$(sed 1d "$WORK/dumb.typescript" | grep -c $'\e')"
expect_eq "dumb terminal: three pages" 3 "$(grep -c 'User.s Name' "$WORK/dumb.typescript")"

finish
