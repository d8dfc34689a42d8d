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

# prompt_below WHAT TEXT: after the run the shell's prompt stands alone on
# the row below the pane's row reading TEXT (trailing blanks not counted).
prompt_below() {
    local what=$1 text=$2 row
    tmux_type "echo AFTER"
    tmux_wait_for "AFTER" || return
    row=$(tmux_screen | grep -nxF -- "$text" | tail -1 | cut -d: -f1)
    [ -n "$row" ] || row=$(tmux_screen | sed 's/ *$//' | grep -nxF -- "$text" | tail -1 | cut -d: -f1)
    if [ -z "$row" ]; then
        fail "$what: the pane lost: $text"
        tmux_screen
        return 1
    fi
    expect_eq "$what: the prompt on the row below" "\$ echo AFTER" "$(tmux_row $((row + 1)) | sed 's/ *$//')"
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

# Screen mode, each way out: the whole screen stays, the prompt goes below it.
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
            # screen's last (blank) row, not over the card's prompt.
            case $ending in term) word=Terminated ;; hup) word=Hangup ;; *) word=Quit ;; esac
            tmux_wait_for "$word" || continue
            expect_eq "$ending: the shell's line below the screen" "$FRAME_BOTTOM" \
                "$(tmux_row $(( $(row_of "$word") - 4 )) | sed 's/ *$//')"
            expect_eq "$ending: the card's prompt untouched" 1 \
                "$(tmux_screen | grep -cF 'OR [Q] TO QUIT              ║')"
            ;;
        *) prompt_below "$ending" "" ;;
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

# The usage screen: the prompt follows its last line of text.
tmux_shell
run_in_shell '?'
prompt_below "usage screen" "               If this field is omitted then * (ALL NAMES) is defaulted."

finish
