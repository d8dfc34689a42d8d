# However a run ends, the terminal is handed back as it was found: the same
# modes (stty -g), the cursor shown, the colours reset.
source "$(dirname "$0")/lib.sh"
# The signals that dump core leave no file behind in the run directory.
ulimit -c 0

with_log 'Y 880315 2105 24 - JOHN SMITH\r\n  880315 2140\r\n'
ARGS=(-F 03/01/88 -T 04/01/88)
PROMPT="PRESS ANY KEY TO CONTINUE SEARCH"

# What the pane shows after the run: modes, cursor, and plain text in the
# terminal's own colours.
expect_terminal_restored() {
    expect_eq "$1: terminal modes" "$(cat "$WORK/stty.before")" "$(cat "$WORK/stty.after" 2>/dev/null)"
    tmux_wait_for "AFTER RUN" || return
    expect_eq "$1: cursor shown" 1 "$(tmux_cursor_shown)"
    expect_eq "$1: colours reset" "........." "$(tmux_text_colours "AFTER RUN")"
}

# ending NAME STATUS ACTION: a run at a card, ended by ACTION.
ending() {
    tmux_start_bare "${ARGS[@]}"
    tmux_wait_for "$PROMPT" || return
    eval "$3"
    tmux_wait_exit
    expect_eq "$1: status" "$2" "$STATUS"
    expect_terminal_restored "$1"
}

ending "end of log" 0 'tmux_keys x'
ending "quit" 0 'tmux_keys q'
ending "Ctrl-C" 255 'tmux_keys C-c'
ending "SIGTERM" 143 'kill -TERM "$(tmux_pid)"'
ending "SIGHUP" 129 'kill -HUP "$(tmux_pid)"'
# Every other signal whose default ends the process (some with a core dump).
for sig in USR1 USR2 ALRM VTALRM PROF IO XCPU PWR SYS STKFLT RTMIN; do
    ending "SIG$sig" $((128 + $(kill -l "$sig"))) "kill -$sig \"\$(tmux_pid)\""
done

# Over the file-size limit the report's write fails: the disk-write error
# report, not death by SIGXFSZ, and the terminal handed back. The program
# runs under prlimit, which execs it.
REAL_SESRV="$SESRV"
cat > "$WORK/limited.sh" <<EOF
#!/bin/sh
exec prlimit --fsize=1000 '$REAL_SESRV' "\$@"
EOF
chmod +x "$WORK/limited.sh"
with_log "$(for i in $(seq 40); do printf '%s' 'Y 880315 2105 24 - JOHN SMITH\r\n  880315 2140\r\n'; done)"
SESRV="$WORK/limited.sh"
tmux_start_bare '[R.TXT]'
tmux_wait_exit
expect_eq "file-size limit: status" 101 "$STATUS"
tmux_wait_for "Runtime error 101 at "
expect_terminal_restored "file-size limit"
[ "$(stat -c %s "$WORK/run/R.TXT")" -le 1000 ] || fail "file-size limit: report beyond the limit"
SESRV="$REAL_SESRV"
with_log 'Y 880315 2105 24 - JOHN SMITH\r\n  880315 2140\r\n'

# A run-time error after the report notice left inverse and normal colours set.
tmux_start_bare "${ARGS[@]}" '[nodir/x.txt]'
tmux_wait_exit
expect_eq "run-time error: status" 3 "$STATUS"
tmux_wait_for "Runtime error 003 at "
expect_terminal_restored "run-time error"

# Ctrl-Z needs a shell with job control. While the program is stopped the
# shell's text is plain and the cursor shown; after fg the screen comes back
# from display memory, and quitting restores the terminal.
tmux_shell
tmux_type "stty -g > $WORK/stty.before; $(printf '%q ' "$SESRV" "${ARGS[@]}")"
tmux_wait_for "$PROMPT"
BEFORE_STOP=$(tmux_cells)
tmux_keys C-z
tmux_wait_for "Stopped"
expect_eq "stopped: cursor shown" 1 "$(tmux_cursor_shown)"
expect_eq "stopped: colours reset" "......." "$(tmux_text_colours "Stopped")"
tmux_type "fg; s=\$?; stty -g > $WORK/stty.after; echo \$s > $WORK/status; printf 'AFTER%sRUN\\n' ' '"
tmux_wait_cells "$BEFORE_STOP" "the screen after fg"
tmux_keys q
tmux_wait_exit
expect_eq "Ctrl-Z and fg: status" 0 "$STATUS"
expect_terminal_restored "Ctrl-Z and fg"

# With standard output in a file and the keys from the terminal, a resume
# (a bare SIGCONT, or Ctrl-Z and fg) puts the keyboard's modes back and
# writes no escape sequence into the plain text. Cards into a file wait for
# no key, so the run waits on its report instead: a named pipe nobody reads
# until the end.
cat > "$WORK/to_file.sh" <<EOF
#!/bin/sh
echo \$\$ > '$WORK/pid'
exec '$SESRV' "\$@" > '$WORK/out.txt'
EOF
chmod +x "$WORK/to_file.sh"
mkfifo "$WORK/run/WAIT.RPT"
tmux_shell
tmux_type "stty -g > $WORK/stty.before; $(printf '%q ' "$WORK/to_file.sh" "${ARGS[@]}" '[WAIT.RPT]')"
for i in $(seq 100); do grep -qF "Sending output to FILE" "$WORK/out.txt" 2>/dev/null && break; sleep 0.1; done
grep -qF "Sending output to FILE" "$WORK/out.txt" || fail "plain output: no notice written"
kill -CONT "$(tmux_pid)"
sleep 0.3
tmux_keys C-z
tmux_wait_for "Stopped"
tmux_type "fg; s=\$?; stty -g > $WORK/stty.after; echo \$s > $WORK/status"
sleep 0.3
cat "$WORK/run/WAIT.RPT" > /dev/null
tmux_wait_exit
expect_eq "plain output, resumed: status" 0 "$STATUS"
expect_eq "plain output, resumed: terminal modes" "$(cat "$WORK/stty.before")" "$(cat "$WORK/stty.after" 2>/dev/null)"
expect_eq "plain output, resumed: escape bytes" 0 "$(tr -cd '\033' < "$WORK/out.txt" | wc -c)"

finish
