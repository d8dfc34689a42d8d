# GNU screen, whose alternate screen is off unless "altscreen on" and which
# says nothing of it: the search screen is drawn on its one screen as it
# always was, the user's lines first go up into its scrollback, and at the
# end they are all there, in order, with the last screen once below them;
# and so inside tmux, whose TMUX a shell in GNU screen inherits.
source "$(dirname "$0")/lib.sh"

command -v screen >/dev/null || { echo "SKIP: GNU screen is missing (Debian package screen)"; exit 0; }

with_log 'Y 880315 2105 24 - JOHN SMITH\r\n  880315 2140\r\n\032'
SESSION=
printf 'defscrollback 500\nstartup_message off\n' > "$WORK/screenrc"
trap 'screen -S "$SESSION" -X quit >/dev/null 2>&1; rm -rf "$WORK"' EXIT

# The window's scrollback and screen, trailing blanks cut.
copy() {
    rm -f "$WORK/copy"
    screen -S "$SESSION" -X hardcopy -h "$WORK/copy" >/dev/null 2>&1
    for i in $(seq 20); do [ -s "$WORK/copy" ] && break; sleep 0.05; done
    sed 's/ *$//' "$WORK/copy" 2>/dev/null
}

# Waits until the copy holds TEXT (up to about 10 seconds).
wait_copy() {
    local i
    for i in $(seq 100); do
        copy | grep -aqF -- "$1" && return 0
        sleep 0.1
    done
    fail "screen never showed: $1"
    copy | tail -30
    return 1
}

type_line() {
    screen -S "$SESSION" -X stuff "$1
"
}

# in_screen WHAT [TMUX]: the run in a fresh GNU screen session, with TMUX
# inherited when given.
in_screen() {
    local what=$1
    SESSION="sesrv-test-$$-$what"
    (cd "$WORK/run" && env -u TMUX -u STY ${2:+TMUX=$2} TERM=xterm PS1='$ ' \
        screen -c "$WORK/screenrc" -D -m -S "$SESSION" bash --norc --noprofile -i) &
    wait_copy '$'
    type_line "seq 40; $(printf '%q' "$SESRV")"
    wait_copy "PRESS ANY KEY"
    screen -S "$SESSION" -X stuff q
    wait_copy "$(printf '\n')\$"
    type_line "echo AFTER"
    wait_copy "AFTER"
    expect_eq "$what: all 40 lines kept" "$(seq 40)" "$(copy | grep -ax '[0-9][0-9]*')"
    expect_eq "$what: the last screen once" 1 "$(copy | grep -ac 'PRESS ANY KEY')"
    expect_eq "$what: the last screen below the lines" 1 \
        "$(copy | perl -e 'local $/; my $all = <STDIN>; print(($all =~ /\n40\n.*PRESS ANY KEY.*\nAFTER\n/s) ? 1 : 0)')"
    screen -S "$SESSION" -X quit >/dev/null 2>&1
}

in_screen "GNU screen"
in_screen "GNU screen in tmux" "tmux-socket,1,0"

finish
