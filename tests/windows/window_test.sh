# sesrv.exe in consoles as people have them, beside the Linux build: larger
# windows holding earlier output, Command Prompt's own colours (color F0 and
# color 1F), a resize while a card waits, and where the prompt comes after
# each way of ending. The full screen must be the Linux build's, cell for
# cell and colour for colour, on every palette; earlier output goes up
# above it and nothing else shows around it; the prompt follows the lowest
# row of the program's output.
source "$(dirname "$0")/wine_lib.sh"
BUILD=$(realpath "$4")
RESIZE=$BUILD/tests/windows/console_resize.exe
[ -f "$RESIZE" ] || skip "no $RESIZE (cmake --build --preset windows)"

with_john_log
PROMPT="PRESS ANY KEY TO CONTINUE SEARCH"
LONG_LINE=$(printf 'earlier%.0s' $(seq 15))  # 105 characters

# Empty lines at the end left off: the pane's capture keeps them or not.
trim_end() {
    perl -e 'my $all = join("", <STDIN>); $all =~ s/\n+\z/\n/; print $all'
}

# The Linux build's screens in an 80x25 pane: the first card and the second.
use_linux
tmux_start -F 03/01/88 -T 04/01/88
settled_screen "$PROMPT" | sed '/^cursor /d' | trim_end > "$WORK/linux.first"
tmux_keys Space
settled_screen "ALEXANDRA" | sed '/^cursor /d' | trim_end > "$WORK/linux.second"

# The pane's cells cut to the 80x25 screen (rows 1-25, columns 1-80), blanks
# in light grey on black left off at the end of a row, as pane_pc_cells has them.
screen_cells() {
    settled_screen "$1" | sed '/^cursor /d' | perl -CS -e '
        while (defined(my $text = <STDIN>)) {
            my $colours = <STDIN>;
            chomp $text;
            chomp $colours;
            $text = substr($text, 0, 80);
            $colours = substr($colours, 0, 2 * length $text);
            while ($text =~ / $/ && $colours =~ /07$/) { chop $text; substr($colours, -2) = ""; }
            print "$text\n$colours\n";
        }' | trim_end
}



# The pane's text rows FROM to TO (1-based).
pane_rows() {
    tmux_screen | sed -n "$1,$2p"
}

# cmd_console COLUMNS ROWS COLOUR: Command Prompt in a pane of that size,
# in $WORK/run, with the prompt "READY>", the given colours, and earlier
# output on it: a listing and a line longer than 80 characters.
cmd_console() {
    cp "$WINDOWS_EXE" "$WORK/run/sesrv.exe"
    tmux_new_server
    tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -x "$1" -y "$2" -c "$WORK/run" \
        bash "$WINE_RUN" "$WINE_PREFIX" cmd
    tmux_wait_for ">" || return 1
    cmd_type 'prompt READY$G'
    cmd_type "color $3"
    cmd_type "dir /b"
    cmd_type "echo $LONG_LINE"
}

# cmd_type TEXT: types a command and waits for the prompt after it.
cmd_type() {
    local i before
    before=$(tmux_screen -S - | grep -c '^READY>')
    tmux_keys -l -- "$1"
    tmux_keys Enter
    for i in $(seq 100); do
        [ "$(tmux_screen -S - | grep -c '^READY>')" -gt "$before" ] && return 0
        sleep 0.1
    done
    fail "no prompt after: $1"
    tmux_screen
    return 1
}

# The row (1-based) where the pane shows the prompt last.
prompt_row() {
    tmux_screen | grep -n '^READY> *$' | tail -1 | cut -d: -f1
}

# ---- 120x30 under color F0: the window taken over, the prompt after Q ----

use_windows
cmd_console 120 30 F0
tmux_keys -l "sesrv -F 03/01/88 -T 04/01/88"
tmux_keys Enter
screen_cells "$PROMPT" > "$WORK/windows.first"
cmp -s "$WORK/linux.first" "$WORK/windows.first" || {
    fail "120x30, color F0: the screen is not the Linux build's"
    diff "$WORK/linux.first" "$WORK/windows.first" | head -20
}
tmux_screen | perl -CS -ne 'chomp; print substr($_, 80), "\n" if length > 80' | grep -q '[^ ]' &&
    fail "120x30: text to the right of the screen"
pane_rows 26 30 | grep -q '[^ ]' && fail "120x30: text below the screen"
tmux_screen -S -100 | grep -qF "$LONG_LINE" || fail "120x30: the earlier output is gone from above the screen"
tmux_keys q
tmux_wait_for "READY>"
sleep 0.5
# Command Prompt starts its prompt on a line of its own, after the row it was given.
expect_eq "120x30: the prompt after Q" 27 "$(prompt_row)"
pane_rows 26 26 | grep -q '[^ ]' && fail "120x30: the row after the screen is not free"
expect_eq "120x30: the screen stays above the prompt" "$(sed -n 3p "$WORK/linux.first" | cut -c1-40)" \
    "$(pane_rows 2 2 | cut -c1-40)"

# ---- 80x25 under color 1F: Q at a card, a report run ----

cmd_console 80 25 1F
tmux_keys -l "sesrv -F 03/01/88 -T 04/01/88"
tmux_keys Enter
screen_cells "$PROMPT" > "$WORK/windows.first"
cmp -s "$WORK/linux.first" "$WORK/windows.first" || {
    fail "80x25, color 1F: the screen is not the Linux build's"
    diff "$WORK/linux.first" "$WORK/windows.first" | head -20
}
tmux_keys q
tmux_wait_for "READY>"
sleep 0.5
# The screen moved up one row for the row after it, and Command Prompt's
# line of its own moves it up one more.
expect_eq "80x25: the prompt after Q" 25 "$(prompt_row)"
pane_rows 24 24 | grep -q '[^ ]' && fail "80x25: the row above the prompt is not free"
expect_eq "80x25: the screen above the prompt" "$(sed -n '1~2p' "$WORK/linux.first" | sed -n 3,23p)" \
    "$(pane_rows 1 21 | sed 's/ *$//')"

cmd_type "sesrv -F 03/01/88 -T 04/01/88 [R.TXT]"
notice=$(tmux_screen | grep -n "Sending output to FILE" | cut -d: -f1)
[ -f "$WORK/run/R.TXT" ] || fail "report run: no report"
expect_eq "report run: the prompt" $((notice + 2)) "$(prompt_row)"
# The notice's lines in the console's own colours: no band of the PC's black.
tmux_screen -e | sed -n "$((notice - 2)),${notice}p" | grep -q $'\e\\[39m\e\\[49m[^\e]*[^ \e]' &&
    fail "report run: the notice shows the PC's light grey on black in a blue console"

# ---- A resize while the first card waits ----

# resize_console: the helper gives the console its next size, and the
# program has its window-size event.
resize_console() {
    local i
    touch "$WORK/run/RESIZE.NOW"
    for i in $(seq 100); do
        [ -e "$WORK/run/RESIZE.NOW" ] || { sleep 1; return 0; }
        sleep 0.1
    done
    fail "the console was not resized"
}

tmux_new_server
tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -c "$WORK/run" \
    bash "$WINE_RUN" "$WINE_PREFIX" "$RESIZE" 70 20 80 25 -- sesrv.exe -F 03/01/88 -T 04/01/88
settled_screen "$PROMPT" > /dev/null
resize_console
resize_console
screen_cells "$PROMPT" > "$WORK/windows.resized"
cmp -s "$WORK/linux.first" "$WORK/windows.resized" || {
    fail "80x25 -> 70x20 -> 80x25: the first card is not painted again"
    diff "$WORK/linux.first" "$WORK/windows.resized" | head -20
}
tmux_keys Space
screen_cells "ALEXANDRA" > "$WORK/windows.second"
cmp -s "$WORK/linux.second" "$WORK/windows.second" || {
    fail "80x25 -> 70x20 -> 80x25: the second card is not the Linux build's"
    diff "$WORK/linux.second" "$WORK/windows.second" | head -20
}
tmux_keys q

# ---- Q in a 60x20 console ----

PANE_COLUMNS=60 PANE_ROWS=20
for build in linux windows; do
    "use_$build"
    tmux_start -F 03/01/88 -T 04/01/88
    settled_screen "$PROMPT" > /dev/null
    tmux_keys q
    tmux_wait_exit
    echo "status $STATUS" > "$WORK/$build.q60"
    settled_screen "ecord" >> "$WORK/$build.q60"
done
cmp -s "$WORK/linux.q60" "$WORK/windows.q60" || {
    fail "60x20: the screen and the cursor after Q are not the Linux build's"
    diff "$WORK/linux.q60" "$WORK/windows.q60" | head -20
}

finish
