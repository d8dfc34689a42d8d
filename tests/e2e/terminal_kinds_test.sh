# Terminals as people have them: panes shorter than the screen, where the
# lines of the usage screen, the notice and an error report scroll the
# terminal and stay in its scrollback; and locales that take no UTF-8, where
# the frame comes from the terminal's line-drawing set.
source "$(dirname "$0")/lib.sh"

with_log 'Y 880315 2105 24 - JOHN SMITH\r\n  880315 2140\r\n\032'

# The pane's scrollback and screen, trailing blanks cut.
history() {
    tmux -L "$TMUX_SOCKET" capture-pane -p -S - | sed 's/ *$//'
}

# expect_lines_kept WHAT EXPECTED: the lines EXPECTED stand, one after the
# other, somewhere in the scrollback and screen, waited for (up to about 10 s).
expect_lines_kept() {
    local i
    for i in $(seq 100); do
        history | perl -e 'local $/; my ($want, $all) = (shift, <STDIN>); exit(index($all, "$want\n") < 0)' "$2" &&
            return 0
        sleep 0.1
    done
    fail "$1: lines lost"
    history | tail -30
    return 1
}

# ---- Short panes ----

USAGE=$(cd "$WORK/run" && "$SESRV" '?' </dev/null | sed 's/ *$//')
for rows in 15 20; do
    PANE_ROWS=$rows

    # The usage screen, all 24 lines of it, its last empty line too.
    tmux_shell
    tmux_type "clear; $(printf '%q' "$SESRV") '?'; echo AFTER"
    expect_lines_kept "usage in 80x$rows" "$USAGE

AFTER"

    # The report notice after the user's own lines, and the error report.
    tmux_shell
    tmux_type "seq 30; $(printf '%q' "$SESRV") '[R.TXT]'; $(printf '%q' "$SESRV") '[nodir/x.txt]'; echo AFTER"
    expect_lines_kept "notice in 80x$rows" "30

SESRV.EXE Ver 1.35  Session Record Viewer for the BBS activity log

 Sending output to FILE :  R.TXT"
    expect_lines_kept "error report in 80x$rows" " Sending output to FILE :  nodir/x.txt
Runtime error 003 at 0200:0010.
AFTER"
done
PANE_ROWS=25

# ---- The scrollback survives grows and stops ----

# The live screen is on the alternate screen: a grow that pulls scrollback
# lines onto the normal screen, and a stop with the shell's lines after it,
# leave them there; at the end they go up into the scrollback in order and
# the last screen is written below them.
tmux_shell
tmux_type "seq 100; $(printf '%q' "$SESRV")"
tmux_wait_for "PRESS ANY KEY"
tmux -L "$TMUX_SOCKET" resize-window -x 132 -y 45
tmux_wait_for "PRESS ANY KEY"
tmux -L "$TMUX_SOCKET" resize-window -x 80 -y 20
tmux -L "$TMUX_SOCKET" resize-window -x 80 -y 25
tmux_wait_for "PRESS ANY KEY"
tmux_keys q
tmux_wait_for '$'
tmux_type "echo AFTER"
tmux_wait_for AFTER
expect_eq "grows: all 100 lines kept" "$(seq 100)" "$(history | grep -x '[0-9][0-9]*' | tail -100)"
expect_eq "grows: the last screen below them" 1 "$(history | grep -c 'PRESS ANY KEY')"

tmux_shell
tmux_type "seq 5; $(printf '%q' "$SESRV")"
tmux_wait_for "PRESS ANY KEY"
tmux_keys C-z
tmux_wait_for "Stopped"
tmux_type "seq 101 110"
tmux_wait_for "110"
tmux_type "fg"
tmux_wait_for "PRESS ANY KEY"
tmux_keys q
tmux_wait_for '$'
tmux_type "echo AFTER"
tmux_wait_for AFTER
expect_lines_kept "a stop: the shell's lines kept" "$(seq 101 110)
\$ fg"
expect_eq "a stop: its line kept" 1 "$(history | grep -c 'Stopped')"
expect_eq "a stop: the last screen once" 1 "$(history | grep -c 'PRESS ANY KEY')"
[ "$(history | grep -n 'PRESS ANY KEY' | cut -d: -f1)" -gt "$(history | grep -n '^\$ fg' | cut -d: -f1)" ] ||
    fail "a stop: the last screen is not below the shell's lines"

# A terminal without an alternate screen (GNU screen's name outside tmux):
# the user's lines go up into the scrollback first, as they always did.
tmux_shell
tmux_type "seq 40; env -u TMUX TERM=screen $(printf '%q' "$SESRV")"
tmux_wait_for "PRESS ANY KEY"
tmux_keys q
tmux_wait_for '$'
tmux_type "echo AFTER"
tmux_wait_for AFTER
expect_eq "no alternate screen: all 40 lines kept" "$(seq 40)" "$(history | grep -x '[0-9][0-9]*' | tail -40)"
expect_eq "no alternate screen: one screen" 1 "$(history | grep -c 'PRESS ANY KEY')"

# ---- A report shown on the terminal ----

# The notice's line ends before the report's first byte, the report comes in
# the terminal's own colours, and the prompt follows its last line.
for path in D T; do
    tmux_shell
    tmux_type "clear; $(printf '%q' "$SESRV") -O $path '[/dev/tty]'"
    tmux_wait_rows 4 " Sending output to FILE :  /dev/tty
 Fields to Use Search Routine :
 From      : **/**/**
 To        : **/**/**
 User Name : *
------------------------------------------
03/15/88[ 9:05 pm ] - 03/15/88[ 9:40 pm ] V = 2400 <YES> JOHN SMITH
\$"
    expect_eq "report on the terminal (-O $path): its colours" "....................." \
        "$(tmux_text_colours " From      : **/**/**")"
done

# ---- Locales without UTF-8 ----

# The frame and the card's box from the line-drawing set (tmux shows such
# cells between SO and SI), the log's glyphs as ASCII, and the shell's
# prompt after the run in the terminal's own set.
with_log 'Y 880315 2105 24 - J\x9aRG \xbe2J\x01\r\n  880315 2140\r\n\032'
tmux_shell
tmux_type "LC_ALL=C $(printf '%q' "$SESRV")"
tmux_wait_for "PRESS ANY KEY"
expect_eq "8-bit: the frame's top" " $(printf '\016')l$(printf 'q%.0s' $(seq 76))k$(printf '\017')" \
    "$(tmux_screen -e | sed -n 3p | sed 's/\x1b\[[0-9;]*m//g; s/ *$//')"
expect_eq "8-bit: the name" "User's Name   | JURG j2Jo" \
    "$(tmux_screen | sed -n 11p | grep -o "User's Name   | [^ ]* [^ ]*")"
tmux_keys q
tmux_wait_for '$'
tmux_type "echo lqk"
tmux_wait_for "lqk"
expect_eq "8-bit: the shell's own characters after the run" 1 \
    "$(tmux_screen -e | sed 's/\x1b\[[0-9;]*m//g; s/ *$//' | grep -cx 'lqk')"

finish
