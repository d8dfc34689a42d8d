# sesrv.exe's screens under Wine in a tmux pane, beside the Linux build's in
# the same pane: the usage screen, the search screen and the cards, text and
# colours cell by cell, for both output paths; Space, a cursor key (code 0,
# then its scan code at the next prompt), Q, the end of the log and Ctrl-C.
#
# Wine shows a console program in the terminal it runs in through a terminal
# output of its own and hands it the keys typed there, so what the pane shows
# is the console's screen buffer as Wine draws it. A real console's resize,
# its own window and font are not seen this way.
source "$(dirname "$0")/wine_lib.sh"

# Three of John's calls in the window, two other callers between them.
with_log 'Y 880229 2300 24 - JOHN SMITH\r\n  880229 2330\r\n'\
'N 880301 0005  L * JOHN SMITH\r\n  880301 0140\r\n'\
'Y 880310 1000 24 + ALEXANDRA CONSTANTINOPOLOUS\r\n  880310 1015\r\n'\
'Y 880315 2105 24 - JOHN SMITH\r\n  880315 2140\r\n'\
'Y 880325 1230 96 + JOHN SMITH\r\n  880325 1300\r\n'\
'Y 880401 0800 24 - JOHN SMITH\r\n  880401 0900\r\n\032'

PROMPT="PRESS ANY KEY TO CONTINUE SEARCH"

# after_exit WHAT: the run has ended; its status and the pane as it is left,
# the blank rows above and below the full screen left off. The Windows build
# hands the cursor back at the start of the row below the frame, so the
# screen stays where it was: the title on row 2, the cursor on row 23.
after_exit() {
    tmux_wait_exit
    echo "status $STATUS"
    settled_screen "$1" > "$WORK/after"
    sed '/^cursor /d' "$WORK/after" | perl -e '
        my @rows = <STDIN>;
        splice(@rows, 0, 2) while @rows >= 2 && $rows[0] eq "\n" && $rows[1] eq "\n";
        splice(@rows, -2) while @rows >= 2 && $rows[-1] eq "\n" && $rows[-2] eq "\n";
        print @rows;'
    if [ "$SESRV" = "$WINDOWS_SESRV" ]; then
        expect_eq "$1: the cursor after the run" "cursor 1,23" "$(grep '^cursor ' "$WORK/after")"
        tmux_screen | sed -n 2p | grep -q 'SESsion' || fail "$1: the screen moved at the end"
    fi
    # The terminal's modes are as the run found them.
    cmp -s "$WORK/stty.before" "$WORK/stty.after" || echo "terminal modes changed"
}

# steps BUILD MODE: the runs, each step's screen one after the other.
steps() {
    "use_$1"
    # Space goes on; Down gives 0, which goes on, and then its scan code,
    # which goes on from the last card to the end of the log.
    tmux_start -F 03/01/88 -T 04/01/88 -O "$2" -U JOHN SMITH
    echo "-- first card"
    settled_screen "12:05 am"
    tmux_keys Space
    echo "-- second card"
    settled_screen " 9:05 pm"
    tmux_keys Down
    echo "-- a cursor key, then the end of the log"
    after_exit "12:30 pm"

    # Q at the second card; every user in the window, so the name changes.
    tmux_start -F 03/01/88 -T 04/01/88 -O "$2"
    settled_screen "12:05 am" > /dev/null
    tmux_keys Space
    settled_screen "ALEXANDRA" > /dev/null
    tmux_keys q
    echo "-- q at the second card"
    after_exit "ALEXANDRA"

    # Ctrl-C at the first card.
    tmux_start -F 03/01/88 -T 04/01/88 -O "$2"
    settled_screen "$PROMPT" > /dev/null
    tmux_keys C-c
    echo "-- Ctrl-C"
    after_exit "^C"
}

# The usage screen, written character by character from where the cursor
# stands; both builds hand the cursor back below its last line.
usage() {
    "use_$1"
    tmux_start '?'
    tmux_wait_exit
    echo "status $STATUS"
    settled_screen "ALL NAMES"
}
usage linux > "$WORK/linux.usage"
usage windows > "$WORK/windows.usage"
if ! cmp -s "$WORK/linux.usage" "$WORK/windows.usage"; then
    fail "usage: the Windows build's screen differs from the Linux build's"
    diff "$WORK/linux.usage" "$WORK/windows.usage" | head -20
fi
grep -q "^status 0$" "$WORK/windows.usage" || fail "usage: status"

for mode in D T; do
    steps linux "$mode" > "$WORK/linux.$mode"
    steps windows "$mode" > "$WORK/windows.$mode"
    if ! cmp -s "$WORK/linux.$mode" "$WORK/windows.$mode"; then
        fail "-O $mode: the Windows build's screens differ from the Linux build's"
        diff "$WORK/linux.$mode" "$WORK/windows.$mode" | head -40
    fi
    grep -q "^status 255$" "$WORK/windows.$mode" || fail "-O $mode: Ctrl-C did not end with 255"
    [ "$(grep -c '^status 0$' "$WORK/windows.$mode")" -eq 2 ] || fail "-O $mode: the end of the log and q did not end with 0"
done

finish
