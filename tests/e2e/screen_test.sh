# Screen mode as a person sees it in a terminal: the search screen cell by
# cell with its colours, paging through cards, the ways out of a card, the
# two output paths, a long user name, and terminals of other sizes.
source "$(dirname "$0")/lib.sh"

TYPICAL=(-F 03/01/88 -T 04/01/88 -U JOHN SMITH)
ALL_USERS=(-F 03/01/88 -T 04/01/88)

with_john_log

# The eight card rows (screen rows 11-18) of a card.
card() {
    local name=$1 login=$2 logoff=$3 on=$4 off=$5 speed=$6 ansi=$7 kind=$8
    printf ' ║   │ %-67s│   ║\n' "User's Name   | $name" "Login  Date   | $login" \
        "Logoff Date   | $logoff" "Login  Time   | $on" "Logoff Time   | $off" \
        "Baud   Rate   | $speed" "An ANSI login | $ansi" "Login  Type   | $kind"
}
JOHN_1=$(card "JOHN SMITH" 03/01/88 03/01/88 "12:05 am " " 1:40 am " "LOCAL ENTRY" "NO " "*NEW USER LOGIN*")
JOHN_2=$(card "JOHN SMITH" 03/15/88 03/15/88 " 9:05 pm " " 9:40 pm " 2400 YES "VISIBLE   LOGIN ")
JOHN_3=$(card "JOHN SMITH" 03/25/88 03/25/88 "12:30 pm " " 1:00 pm " 9600 YES "INVISIBLE LOGIN ")
ALEXANDRA=$(card "ALEXANDRA CONSTANTINOPO" 03/10/88 03/10/88 "10:00 am " "10:15 am " 2400 YES "INVISIBLE LOGIN ")
# 18 blanks after "BOB" leave the last two letters of the name before: as intended.
BOB=$(card "BOB                  PO" 03/12/88 03/12/88 "12:00 pm " "12:30 pm " 9600 YES "VISIBLE   LOGIN ")

# The colour letters (see tmux_cells) of columns X1-X2 of row Y of CELLS.
colours_at() {
    sed -n "$(( 2 * $2 ))p" <<<"$1" | cut -c "$3-$4"
}
repeat() {
    printf "%$2s" "" | tr ' ' "$1"
}

# ---- The typical request, direct writes ----

tmux_start "${TYPICAL[@]}"
tmux_wait_rows 11 "$JOHN_1"
tmux_wait_cells "$(cat "$HERE/expected/first_card.cells")" "the first card of the typical request"
FIRST_D=$(tmux_cells)
# The same colours, each named.
expect_eq "title: initials and name lit, on black like the rest" \
    "hhhnnnnnhnnnnnnhnnnnnnnnhhhhhhh" "$(colours_at "$FIRST_D" 2 23 53)"
expect_eq "frame top" "$(repeat n 78)" "$(colours_at "$FIRST_D" 3 2 79)"
expect_eq "frame bottom" "$(repeat n 78)" "$(colours_at "$FIRST_D" 22 2 79)"
for y in 4 12 21; do
    expect_eq "frame sides on row $y" "n n" "$(colours_at "$FIRST_D" "$y" 2 2) $(colours_at "$FIRST_D" "$y" 79 79)"
done
expect_eq "banner inverse across the window" "$(repeat i 76)" "$(colours_at "$FIRST_D" 4 3 78)"
expect_eq "settings heading inverse" "$(repeat i 39)" "$(colours_at "$FIRST_D" 6 21 59)"
for x in 7 27 47; do
    expect_eq "settings label at column $x inverse, its value normal" \
        "$(repeat i 9)$(repeat n 9)" "$(colours_at "$FIRST_D" 8 "$x" $((x + 17)))"
done
for y in $(seq 11 18); do
    expect_eq "card label on row $y bright white on black" "$(repeat h 15)n" "$(colours_at "$FIRST_D" "$y" 8 23)"
done
expect_eq "prompt inverse" "$(repeat i 56)" "$(colours_at "$FIRST_D" 20 13 68)"
expect_eq "cursor waits after the prompt" "69,20" "$(tmux_cursor)"

# The next card overwrites in place: no trace of "LOCAL ENTRY" behind "2400".
tmux_keys Space
tmux_wait_rows 11 "$JOHN_2"
SECOND_D=$(tmux_cells)
tmux_keys q
tmux_wait_exit
expect_eq "quit status" 0 "$STATUS"
# The screen stays where it was; the shell's prompt gets the row below its
# lowest row of text.
tmux_wait_cursor 1,23 "the cursor after quitting"
expect_eq "quit leaves the screen as it is" "$SECOND_D" "$(tmux_cells)"

# ---- The same with character writes: the same screens ----

tmux_start -F 03/01/88 -T 04/01/88 -O T -U JOHN SMITH
tmux_wait_cells "$FIRST_D" "the first card with -O T"
tmux_keys Space
tmux_wait_cells "$SECOND_D" "the second card with -O T"
tmux_keys Q
tmux_wait_exit
expect_eq "-O T quit status" 0 "$STATUS"
tmux_wait_cursor 1,23 "the cursor after quitting with -O T"
expect_eq "-O T quit leaves the screen" "$SECOND_D" "$(tmux_cells)"

# ---- To the end of the log ----

# Down has no character: it goes on at the first card (code 0) and again at
# the second (its scan code 80, "P"), so the walk stops at the third.
tmux_start "${TYPICAL[@]}"
tmux_wait_rows 11 "$JOHN_1"
tmux_keys Down
tmux_wait_rows 11 "$JOHN_3"
THIRD=$(tmux_cells)
tmux_keys x
tmux_wait_exit
expect_eq "end of log status" 0 "$STATUS"
tmux_wait_cursor 1,23 "the cursor at the end of the log"
expect_eq "end of log leaves the last card" "$THIRD" "$(tmux_cells)"

# ---- A cursor key whose scan code is "Q" ----

# PgDn goes on at the first card; its scan code 81 is "Q" and quits at the second.
tmux_start "${TYPICAL[@]}"
tmux_wait_rows 11 "$JOHN_1"
tmux_keys PgDn
tmux_wait_exit
expect_eq "PgDn status" 0 "$STATUS"
tmux_wait_cursor 1,23 "the cursor after PgDn"
expect_eq "PgDn quits at the second card" "$JOHN_2" "$(tmux_screen | sed -n 11,18p)"

# ---- A byte that is no UTF-8 ----

# The byte 0xE9 begins no character with the "q" after it: it is a key of its
# own and goes on at the first card, and the "q" still quits at the second.
tmux_start "${TYPICAL[@]}"
tmux_wait_rows 11 "$JOHN_1"
tmux_keys -H e9 71
tmux_wait_exit
expect_eq "a byte that is no UTF-8, then q: status" 0 "$STATUS"
tmux_wait_cursor 1,23 "the cursor after the byte and q"
expect_eq "a byte that is no UTF-8 goes on, then q quits" "$JOHN_2" "$(tmux_screen | sed -n 11,18p)"

# ---- Ctrl-C at a card ----

tmux_start "${TYPICAL[@]}"
tmux_wait_rows 11 "$JOHN_1"
tmux_keys C-c
tmux_wait_exit
expect_eq "Ctrl-C status" 255 "$STATUS"
# "^C" at the cursor, then a line end in the card window; the shell's prompt
# goes below the screen's lowest row of text, the screen where it was.
tmux_wait_rows 20 " ║              PRESS ANY KEY TO CONTINUE SEARCH, OR [Q] TO QUIT    ^C        ║"
tmux_wait_cursor 1,23 "the cursor after ^C"

# ---- Names of different lengths, all users ----

# Enter and Escape go on like any other key.
tmux_start "${ALL_USERS[@]}"
tmux_wait_rows 11 "$JOHN_1"
tmux_keys Enter
tmux_wait_rows 11 "$ALEXANDRA"
tmux_keys Escape
tmux_wait_rows 11 "$BOB"
tmux_keys Space
# "JOHN SMITH" is shorter than the name before by 13: all of it cleared.
tmux_wait_rows 11 "$JOHN_2"
tmux_keys q
tmux_wait_exit
expect_eq "all users quit status" 0 "$STATUS"

# ---- A user name of more than 22 characters ----

# Cut to 23; the name starts at screen column 57, so the 23rd character wraps
# to the first column of the settings window's next row (column 3, row 9).
tmux_start -F 03/01/88 -T 04/01/88 -U ALEXANDRA CONSTANTINOPOLOUS
tmux_wait_rows 11 "$ALEXANDRA"
CELLS=$(tmux_cells)
expect_eq "long name on the settings row" \
    " ║    {FROM} |  03/01/88  {TO}   |  04/01/88  {NAME} |  ALEXANDRA CONSTANTINOP║" "$(tmux_row 8)"
expect_eq "its 23rd character on the next row" " ║O                                                                           ║" "$(tmux_row 9)"
expect_eq "the wrapped character is normal, the frame untouched" "nn" "$(colours_at "$CELLS" 9 2 3)"
expect_eq "the name runs to the window's edge" "$(repeat n 22)n" "$(colours_at "$CELLS" 8 57 79)"
tmux_keys q
tmux_wait_exit
expect_eq "long name quit status" 0 "$STATUS"

# ---- Terminals of other sizes ----

# The text of rows 1-ROWS, columns 1-COLUMNS, of the first card's 80x25 screen.
first_card_cut() {
    sed -n '1~2p' "$HERE/expected/first_card.cells" | head -n "$2" |
        perl -CS -ne 'chomp; print substr($_, 0, '"$1"') =~ s/ +$//r, "\n"'
}

# Smaller: what fits is drawn, the key still works, and the shell gets a
# fresh line below the last row drawn.
PANE_COLUMNS=60 PANE_ROWS=20
tmux_start "${TYPICAL[@]}"
tmux_wait_rows 1 "$(first_card_cut 60 20)"
tmux_keys q
tmux_wait_exit
expect_eq "small terminal quit status" 0 "$STATUS"
# The screen moved up one row, so the cursor rests on a free last row.
tmux_wait_rows 1 "$(first_card_cut 60 20 | tail -n 19)"$'\n'
tmux_wait_cursor 1,20 "the cursor after quitting in a small terminal"

# Larger: the screen sits at the top left, the rest stays blank.
PANE_COLUMNS=100 PANE_ROWS=40
tmux_start "${TYPICAL[@]}"
tmux_wait_rows 1 "$(first_card_cut 80 25)"
CELLS=$(tmux_cells)
expect_eq "large terminal: colours at the top left" "$(head -n 50 "$HERE/expected/first_card.cells" | sed -n '2~2p')" \
    "$(head -n 50 <<<"$CELLS" | sed -n '2~2p' | cut -c 1-80)"
expect_eq "large terminal: right of column 80 untouched" "" "$(sed -n '2~2p' <<<"$CELLS" | cut -c 81- | tr -d '.\n')"
expect_eq "large terminal: below row 25 untouched" "" "$(tmux_screen | sed -n '26,$p' | tr -d ' \n')"
tmux_keys q
tmux_wait_exit
expect_eq "large terminal quit status" 0 "$STATUS"
tmux_wait_cursor 1,23 "the cursor after quitting in a large terminal"

finish
