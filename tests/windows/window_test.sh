# sesrv.exe in consoles as people have them, beside the Linux build: larger
# windows holding earlier output, Command Prompt's own colours (color F0 and
# color 1F), resizes while a card waits, the cursor left below the window,
# and where the prompt comes after each way of ending. The full screen must
# be the Linux build's, cell for cell and colour for colour, on every
# palette; earlier output goes up above it and nothing else shows around it;
# lines go on below the cursor; the prompt follows the lowest row of the
# program's text.
source "$(dirname "$0")/wine_lib.sh"
BUILD=$(realpath "$4")
RESIZE=$BUILD/tests/windows/console_resize.exe
ROWS=$BUILD/tests/windows/console_rows.exe
[ -f "$RESIZE" ] && [ -f "$ROWS" ] || skip "no $RESIZE or $ROWS (cmake --build --preset windows)"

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
# The cursor goes back below the frame; Command Prompt starts its prompt on
# a line of its own, after the row it was given.
expect_eq "120x30: the prompt after Q" 24 "$(prompt_row)"
pane_rows 23 23 | grep -q '[^ ]' && fail "120x30: the row after the frame is not free"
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
# The screen stays where it was, the prompt below the frame.
expect_eq "80x25: the prompt after Q" 24 "$(prompt_row)"
pane_rows 23 23 | grep -q '[^ ]' && fail "80x25: the row above the prompt is not free"
expect_eq "80x25: the screen above the prompt" "$(sed -n '1~2p' "$WORK/linux.first" | sed -n 1,22p | sed 's/ *$//')" \
    "$(pane_rows 1 22 | sed 's/ *$//')"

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

# ---- A window grown back in mode con's order ----

# Shrinking, the window first and then the buffer; growing, the buffer (the
# program has its event while the window is still small) and a moment
# later the window, of which no event tells. The card waiting, the next one
# and the prompt after Q all take the whole window again.
cat > "$WORK/resize-wine" <<EOF
#!/usr/bin/env bash
exec bash "$WINE_RUN" "$WINE_PREFIX" "$RESIZE" 60 20 b 80 25 w 80 25 -- sesrv.exe "\$@"
EOF
chmod +x "$WORK/resize-wine"
SESRV=$WORK/resize-wine
tmux_start_bare -F 03/01/88 -T 04/01/88
settled_screen "$PROMPT" > /dev/null
resize_console
resize_console
resize_console
screen_cells "$PROMPT" > "$WORK/windows.grown"
cmp -s "$WORK/linux.first" "$WORK/windows.grown" || {
    fail "80x25 -> 60x20 -> buffer 80x25 -> window 80x25: the card waiting is not painted whole"
    diff "$WORK/linux.first" "$WORK/windows.grown" | head -20
}
tmux_keys Space
screen_cells "ALEXANDRA" > "$WORK/windows.grown.second"
cmp -s "$WORK/linux.second" "$WORK/windows.grown.second" || {
    fail "grown back: the next card is not the Linux build's"
    diff "$WORK/linux.second" "$WORK/windows.grown.second" | head -20
}
tmux_keys q
tmux_wait_exit
tmux_wait_for "AFTER RUN"
expect_eq "grown back: the prompt after Q" 23 "$(tmux_screen | grep -n '^AFTER RUN' | cut -d: -f1)"
expect_eq "grown back: the frame's right side" "╗" "$(pane_rows 3 3 | perl -CS -ne 'print substr($_, 78, 1)')"
use_windows

# ---- A window of 50 rows with earlier lines ----

# The usage screen and the notice go on below the command, as any console
# program's lines do: nothing scrolls while the window has rows below. A
# card takes the window's top, the earlier lines going up above it.
use_linux
(cd "$WORK/run" && "$SESRV" '?' > "$WORK/linux.usage.lines" &&
    "$SESRV" -F 03/01/88 -T 04/01/88 '[R.TXT]' > "$WORK/linux.notice.lines" && rm R.TXT)
use_windows
cmd_console 80 50 07
tmux_keys -l cls
tmux_keys Enter
for i in $(seq 100); do
    [ "$(tmux_screen | grep -ac '^READY>')" = 1 ] && tmux_row 1 | grep -q '^READY>' && break
    sleep 0.1
done
cmd_type 'for /l %i in (1,1,10) do @echo line %i'
first_line=$(tmux_screen | grep -an '^line 1$' | cut -d: -f1)
# lines_after COMMAND FILE WHAT: the pane's rows below COMMAND's are FILE's
# lines, and the earlier lines have not moved.
lines_after() {
    local row
    row=$(tmux_screen | grep -anF "READY>$1" | tail -1 | cut -d: -f1)
    [ -n "$row" ] || { fail "$3: the command's row is gone"; return; }
    expect_eq "$3: the lines below the command" "$(sed 's/ *$//' "$2")" \
        "$(pane_rows $((row + 1)) $((row + $(wc -l < "$2"))) | sed 's/ *$//')"
    expect_eq "$3: the earlier lines stay" "$first_line" "$(tmux_screen | grep -an '^line 1$' | cut -d: -f1)"
}
cmd_type 'sesrv ?'
lines_after 'sesrv ?' "$WORK/linux.usage.lines" "50 rows, usage screen"
cmd_type 'sesrv -F 03/01/88 -T 04/01/88 [R.TXT]'
lines_after 'sesrv -F 03/01/88 -T 04/01/88 [R.TXT]' "$WORK/linux.notice.lines" "50 rows, the notice low down"
tmux_keys -l "sesrv -F 03/01/88 -T 04/01/88"
tmux_keys Enter
screen_cells "$PROMPT" > "$WORK/windows.tall"
cmp -s "$WORK/linux.first" "$WORK/windows.tall" || {
    fail "80x50: the card is not the Linux build's"
    diff "$WORK/linux.first" "$WORK/windows.tall" | head -20
}
pane_rows 26 50 | grep -q '[^ ]' && fail "80x50: text below the screen"
tmux_screen -S -100 | grep -q '^line 10$' || fail "80x50: the earlier lines are gone from above the screen"
tmux_keys q
tmux_wait_for "READY>"
sleep 0.5
expect_eq "80x50: the prompt after Q" 24 "$(prompt_row)"

# ---- The cursor below the window at an error ----

# Enter on a window's last row may leave the cursor below the window: the
# run-time error report then goes there, the window brought to it, and the
# user's last line stays. Read from the buffer itself: Wine's terminal
# output does not show where the window lies.
mkdir -p "$WORK/run/EMPTY"
cp "$WINDOWS_EXE" "$WORK/run/sesrv.exe"
cp "$ROWS" "$WORK/run/console_rows.exe"
printf '%s\r\n' '@echo off' 'for /l %%i in (1,1,25) do echo line %%i' 'echo.> RESIZE.NOW' ':wait' \
    'if exist RESIZE.NOW goto wait' '..\sesrv.exe -F 01/01/88' '..\console_rows.exe 23 26 > ROWS.TXT' \
    > "$WORK/run/EMPTY/BELOW.BAT"
tmux_new_server
tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -c "$WORK/run/EMPTY" \
    bash "$WINE_RUN" "$WINE_PREFIX" "$RESIZE" start b 80 300 w 80 25 -- cmd /c BELOW.BAT
for i in $(seq 100); do
    [ -s "$WORK/run/EMPTY/ROWS.TXT" ] && break
    sleep 0.1
done
expect_eq "the cursor below the window: the buffer's rows" \
    "$(printf '%s\n' 'line 24' 'line 25' 'Runtime error 002 at 0100:0010.' '' 'window 2 26 cursor 0 26')" \
    "$(tr -d '\r' < "$WORK/run/EMPTY/ROWS.TXT")"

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
