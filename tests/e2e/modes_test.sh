# The terminal's modes change only when keys or an answer will be read:
# never for the usage screen, a report, a missing log or output into a pipe,
# so a pager's modes stay its own and a background report neither stops nor
# waits for fg.
source "$(dirname "$0")/lib.sh"

with_john_log
JOHN=(-F 03/01/88 -T 04/01/88 -U JOHN SMITH)
PROMPT="PRESS ANY KEY TO CONTINUE SEARCH"
mkdir -p "$WORK/run/nolog"

# The program under strace, which notes every terminal ioctl it makes.
REAL_SESRV=$SESRV
cat > "$WORK/traced.sh" <<EOF
#!/bin/sh
exec strace -qq -e trace=ioctl -o '$WORK/trace' '$REAL_SESRV' "\$@"
EOF
chmod +x "$WORK/traced.sh"

# mode_changes: how many times the traced run set or flushed the terminal.
mode_changes() {
    grep -cE 'TCSETS|TCFLSH' "$WORK/trace"
}

# no_mode_change NAME SHELL-WORDS: the words run in a pane (the program
# traced); it never touches the terminal's modes, which stay as they were.
no_mode_change() {
    rm -f "$WORK/trace"
    tmux_new_server
    tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -c "$WORK/run" \
        bash -c "stty -g > $WORK/stty.before; $2; stty -g > $WORK/stty.after; echo 0 > $WORK/status; sleep 30"
    tmux_wait_exit
    expect_eq "$1: modes set" 0 "$(mode_changes)"
    expect_eq "$1: modes kept" "$(cat "$WORK/stty.before")" "$(cat "$WORK/stty.after")"
}
TRACED=$(printf '%q' "$WORK/traced.sh")
no_mode_change "usage screen" "$TRACED '?'"
no_mode_change "report" "$TRACED '[R.TXT]'"
no_mode_change "missing log" "cd nolog && $TRACED"
no_mode_change "cards into a pipe" "$TRACED $(printf '%q ' "${JOHN[@]}") | cat > /dev/null"

# The cards in the terminal do read keys: raw mode, and back at the end.
rm -f "$WORK/trace"
SESRV=$WORK/traced.sh
tmux_start "${JOHN[@]}"
SESRV=$REAL_SESRV
tmux_wait_for "$PROMPT"
tmux_keys q
tmux_wait_exit
expect_eq "cards: modes set and put back" 2 "$(grep -c TCSETS "$WORK/trace")"

# Under a pager that switches the terminal itself: after G and q the shell
# has its own modes again.
tmux_shell
tmux_type "stty -g > $WORK/stty.before; $(printf '%q ' "$SESRV" "${JOHN[@]}")| less -R; stty -g > $WORK/stty.after; echo DONE"
tmux_wait_for "SESsion Record Viewer"
tmux_keys G
sleep 0.3
tmux_keys q
tmux_wait_for "DONE"
expect_eq "under a pager: modes kept" "$(cat "$WORK/stty.before")" "$(cat "$WORK/stty.after")"

# In the background a report writes itself whole and ends, and so it does
# after Ctrl-Z and bg; a report into a named pipe waits for its reader.
tmux_shell
# The status is shown plus 1000, so that it reads unlike the typed line.
tmux_type "$(printf '%q ' "$SESRV") '[BG.TXT]' & wait \$!; echo \"STATUS \$((\$? + 1000))\""
tmux_wait_for "STATUS 1"
expect_eq "background report: status" 1 "$(tmux_screen | grep -c 'STATUS 1000')"
expect_eq "background report: never stopped" 0 "$(tmux_screen | grep -c 'Stopped')"
expect_eq "background report: the whole report" 12 "$(wc -l < "$WORK/run/BG.TXT")"

mkfifo "$WORK/run/BLOCKED.RPT"
tmux_type "$(printf '%q ' "$SESRV") '[BLOCKED.RPT]'"
tmux_wait_for "Sending output to FILE :  BLOCKED.RPT"
tmux_keys C-z
tmux_wait_for "Stopped"
# The shell tells "Done" of a job that ended with status 0.
tmux_type "bg; cat BLOCKED.RPT > $WORK/blocked.txt"
tmux_wait_for "Done"
expect_eq "Ctrl-Z and bg: stopped once only" 1 "$(tmux_screen | grep -c 'Stopped')"
expect_eq "Ctrl-Z and bg: the whole report" 12 "$(wc -l < "$WORK/blocked.txt")"

# A card run started in the background stops before anything of it reaches
# the terminal: the shell's screen stays as it was, on the normal screen,
# and after fg the card comes and q ends the run with 0. With an alternate
# screen (tmux) and without one (GNU screen's name, outside tmux).
for kind in alternate normal; do
    tmux_shell
    tmux_type "echo BEFORE"
    tmux_wait_for "BEFORE"
    if [ "$kind" = alternate ]; then
        tmux_type "set -b; $(printf '%q ' "$SESRV" "${JOHN[@]}")&"
    else
        tmux_type "set -b; env -u TMUX TERM=screen $(printf '%q ' "$SESRV" "${JOHN[@]}")&"
    fi
    tmux_wait_for "Stopped"
    expect_eq "background cards ($kind): nothing of the card" 0 "$(tmux_screen | grep -c 'SESsion')"
    expect_eq "background cards ($kind): the normal screen" 0 \
        "$(tmux -L "$TMUX_SOCKET" display-message -p '#{alternate_on}')"
    expect_eq "background cards ($kind): the shell's lines kept" 1 "$(tmux_screen | grep -cx 'BEFORE')"
    tmux_type "fg"
    tmux_wait_for "$PROMPT"
    tmux_keys q
    tmux_type "echo \"STATUS \$((\$? + 1000))\""
    tmux_wait_for "STATUS 1"
    expect_eq "background cards ($kind): quit status" 1 "$(tmux_screen -S - | grep -c 'STATUS 1000')"
done
# On the normal screen the shell's lines went up into the scrollback right
# above the screen, the line the cursor stood on between them. (fg repeats
# the job's command line; the screen's first row is blank. The line may
# wrap, as long as the program's path is: read it joined.)
case "$(tmux_screen -S - -J | grep -B3 -m1 'SESsion Record Viewer' | head -1)" in
    *"-U JOHN SMITH") ;;
    *) fail "background cards, fg: blank rows between the shell's lines and the screen" ;;
esac

# Killed while it stands stopped in the background (kill sends SIGTERM, then
# SIGCONT): it had changed nothing, so its end writes nothing either.
tmux_shell
tmux_type "set -b; $(printf '%q ' "$SESRV" "${JOHN[@]}")&"
tmux_wait_for "Stopped"
tmux -L "$TMUX_SOCKET" pipe-pane -o "cat > $(printf '%q' "$WORK/killed.bytes")"
tmux_type "kill %1"
tmux_wait_for "Terminated"
for i in $(seq "$WAIT_TRIES"); do
    grep -qaF Terminated "$WORK/killed.bytes" && break
    sleep 0.1
done
tmux -L "$TMUX_SOCKET" pipe-pane
if grep -qaF -e $'\e[?1049' -e $'\e[0m' -e $'\e[?25' "$WORK/killed.bytes"; then
    fail "background cards, killed while stopped: the end wrote to the terminal: $(od -c "$WORK/killed.bytes" | head -5)"
fi

# Ctrl-Z and fg on a terminal without an alternate screen: the shell's
# lines of the stop ("Stopped", the command, its output, the job line) stay,
# in the scrollback in order, and the screen is painted again below them.
tmux_shell
tmux_type "seq 1 30; env -u TMUX TERM=linux $(printf '%q ' "$SESRV" -F 03/01/88 -T 04/01/88)"
tmux_wait_for "$PROMPT"
tmux_keys C-z
tmux_wait_for "Stopped"
tmux_type "echo meanwhile"
tmux_wait_for_count() { # TEXT COUNT: waits until the pane shows TEXT on COUNT lines
    local i
    for i in $(seq 100); do
        [ "$(tmux_screen -S - | grep -c -- "$1")" -ge "$2" ] && return 0
        sleep 0.1
    done
    fail "never $2 lines of: $1"
}
tmux_wait_for_count "meanwhile" 2
tmux_type "fg"
tmux_wait_for_count "$PROMPT" 2
tmux_keys q
tmux_type "echo AFTER"
tmux_wait_for "AFTER"
expect_eq "Ctrl-Z and fg: the stop's lines kept, in order, the screen below them" 1 \
    "$(tmux_screen -S - -J | perl -e 'local $/; my $all = <STDIN>;
        print(($all =~ /\n30\n.*PRESS ANY KEY.*Stopped.*\n\$ echo meanwhile\nmeanwhile\n\$ fg\n.*sesrv.*PRESS ANY KEY.*AFTER/s) ? 1 : 0)')"

finish
