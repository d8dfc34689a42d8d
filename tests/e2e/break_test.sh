# Ctrl-C ends a run that waits in the file system (a FIFO with nobody at the
# other end, a writer that stays silent) at once, a live feed at its next
# read, and a second Ctrl-C ends a report walk whose first one is still
# waiting for the walk's end (an endless log). Each ends as any Ctrl-C does:
# "^C" at the cursor, status 255, the terminal handed back, the report
# holding what had reached the disk.
source "$(dirname "$0")/lib.sh"
source "$HERE/exact_lib.sh"

# broken NAME [TEXT]: the run has ended by the Ctrl-C (and the pane shows TEXT).
broken() {
    tmux_wait_exit
    expect_eq "$1: status" 255 "$STATUS"
    tmux_wait_for "^C"
    [ "${2:-}" ] && tmux_wait_for "$2"
    expect_eq "$1: terminal modes" "$(cat "$WORK/stty.before")" "$(cat "$WORK/stty.after" 2>/dev/null)"
    tmux_wait_for "AFTER RUN"
}

# still_running NAME: after a while the run has not ended.
still_running() {
    sleep 0.5
    [ -s "$WORK/status" ] && fail "$1: the run ended"
}

# The log is a FIFO that no one writes: the open waits.
with_log ""
rm "$WORK/run/ACTIVITY.LOG"
mkfifo "$WORK/run/ACTIVITY.LOG"
tmux_start_bare
still_running "log FIFO without a writer"
tmux_keys C-c
broken "log FIFO without a writer"

# The report is a FIFO that no one reads: the create waits, after the notice.
with_log 'Y 880315 2105 24 - JOHN SMITH\r\n  880315 2140\r\n'
mkfifo "$WORK/run/f"
tmux_start_bare '[f]'
still_running "report FIFO without a reader"
tmux_keys C-c
broken "report FIFO without a reader" "Sending output to FILE :  f"

# The log is a FIFO whose writer sent ten records and then stays silent: the
# read waits. The report keeps the full blocks of what came.
RECORD='Y 880315 2105 24 - JOHN SMITH\r\n  880315 2140\r\n'
with_log ""
rm "$WORK/run/ACTIVITY.LOG"
mkfifo "$WORK/run/ACTIVITY.LOG"
exec 7<>"$WORK/run/ACTIVITY.LOG"
for i in $(seq 10); do printf "$RECORD" >&7; done
tmux_start_bare '[R.TXT]'
still_running "silent log writer"
tmux_keys C-c
broken "silent log writer" "Sending output to FILE :  R.TXT"
exec 7>&-
expect_full_blocks "silent log writer: report" 10 "$WORK/run/R.TXT"

# A live feed: the log is a FIFO whose writer keeps sending. A Ctrl-C that
# lands between two reads is taken at the next read, not at the walk's end.
with_log ""
rm "$WORK/run/ACTIVITY.LOG"
mkfifo "$WORK/run/ACTIVITY.LOG"
(while printf "$RECORD"; do :; done > "$WORK/run/ACTIVITY.LOG") 2>/dev/null &
FEED=$!
tmux_start_bare '[R.TXT]'
tmux_wait_for "Sending output to FILE :  R.TXT"
tmux_keys C-c
broken "live log feed" "Sending output to FILE :  R.TXT"
kill "$FEED" 2>/dev/null
wait "$FEED" 2>/dev/null

# An endless regular log: the first Ctrl-C waits for the walk's end, which
# never comes; the second ends the run.
with_log ""
truncate -s 1T "$WORK/run/ACTIVITY.LOG"
tmux_start_bare '[R.TXT]'
tmux_pid > /dev/null
still_running "endless log, at the start"
tmux_keys C-c
still_running "endless log, one Ctrl-C"
tmux_keys C-c
broken "endless log, second Ctrl-C" "Sending output to FILE :  R.TXT"

# Standard output a pipe into a reader that takes nothing and ignores
# Ctrl-C: the write waits, and a Ctrl-C still ends the run (255) at once.
with_log "$(for i in $(seq 300); do printf '%s' "$RECORD"; done)"
tmux_shell
tmux_type "($(printf '%q' "$SESRV"); echo \$? > $WORK/status) | (trap '' INT; sleep 8)"
sleep 1
tmux_keys C-c
for i in $(seq 40); do [ -s "$WORK/status" ] && break; sleep 0.1; done
expect_eq "Ctrl-C at a blocked write: status" 255 "$(cat "$WORK/status" 2>/dev/null)"

# A terminal that stopped reading (the proxy takes nothing while STALL
# exists) with a report written onto it: SIGTERM still ends the run, its
# hand-back bounded.
with_log "$(for i in $(seq 3000); do printf '%s' "$RECORD"; done)"
touch "$WORK/STALL"
tmux_new_server
tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -c "$WORK/run" \
    python3 "$HERE/answer_proxy.py" --stall-while "$WORK/STALL" \
    bash -c "$(printf '%q' "$SESRV") '[/dev/tty]' & echo \$! > $WORK/pid; wait \$!; echo \$? > $WORK/status; sleep 30"
sleep 1
kill -TERM "$(tmux_pid)"
for i in $(seq 50); do [ -s "$WORK/status" ] && break; sleep 0.1; done
expect_eq "SIGTERM at a terminal that stopped reading: status" 143 "$(cat "$WORK/status" 2>/dev/null)"
rm -f "$WORK/STALL"

# A report shown on the terminal ('[/dev/tty]') through a terminal that
# stops reading while STALL exists (the proxy takes nothing then): the run is
# started in the foreground of the proxy's terminal, so that Ctrl-C reaches it.
report_on_stalled_terminal() {
    touch "$WORK/STALL"
    tmux_new_server
    tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -c "$WORK/run" \
        python3 "$HERE/answer_proxy.py" --stall-while "$WORK/STALL" \
        bash -c "sh -c 'echo \$\$ > $WORK/pid; exec \"\$0\" \"\$@\"' $(printf '%q' "$SESRV") '[/dev/tty]'; echo \$? > $WORK/status; sleep 30"
}

# written_stands: waits until the run writes no more (its count of bytes
# written stays the same across a look); the terminal then holds it up.
written_stands() {
    local pid before after i
    pid=$(tmux_pid) || return 1
    after=$(sed -n 's/^wchar: //p' "/proc/$pid/io")
    for i in $(seq 100); do
        before=$after
        sleep 0.2
        after=$(sed -n 's/^wchar: //p' "/proc/$pid/io")
        [ "$before" = "$after" ] && return 0
    done
    fail "the run never stopped writing"
}

# status_within TENTHS: the run's status, once it ended within that many tenths of a second.
status_within() {
    local i
    for i in $(seq "$1"); do [ -s "$WORK/status" ] && break; sleep 0.1; done
    cat "$WORK/status" 2>/dev/null
}

# The report's write waits on a terminal that takes nothing: one Ctrl-C
# ends the run with 255.
with_log "$(for i in $(seq 3000); do printf '%s' "$RECORD"; done)"
report_on_stalled_terminal
written_stands
tmux_keys C-c
expect_eq "Ctrl-C at a report on a stalled terminal: status" 255 "$(status_within 100)"
rm -f "$WORK/STALL"

# The user pauses the report with Ctrl-S, then stops it with Ctrl-C, which
# lets the terminal take output again: the run ends with 255, not after the
# whole report. The Ctrl-S goes in while the terminal is stalled, so the run
# is surely in the middle of its report when it lands.
yes $'Y 880315 2105 24 - JOHN SMITH\r\n  880315 2140\r' | head -n 500000 > "$WORK/run/ACTIVITY.LOG"
report_on_stalled_terminal
written_stands
tmux_keys C-s
rm -f "$WORK/STALL"
written_stands
tmux_keys C-c
expect_eq "Ctrl-S, then Ctrl-C at a report on the terminal: status" 255 "$(status_within 100)"

# SIGTERM during a report walk whose full blocks are held: a regular log of
# 3000 records, then a stretch of nothing that the walk takes minutes to
# pass. Once the walk reads past the records, every line of theirs is in the
# report's buffer; the handler writes those full blocks to the report before
# it writes anything to the terminal.
with_log "$(for i in $(seq 3000); do printf '%s' "$RECORD"; done)"
RECORDS_SIZE=$(stat -c %s "$WORK/run/ACTIVITY.LOG")
truncate -s 1T "$WORK/run/ACTIVITY.LOG"
REAL_SESRV=$SESRV
printf '#!/bin/sh\nexec strace -qq -e trace=openat,write -o %q %q "$@"\n' "$WORK/trace" "$REAL_SESRV" > "$WORK/traced.sh"
chmod +x "$WORK/traced.sh"
SESRV=$WORK/traced.sh
tmux_start_bare '[R.TXT]'
SESRV=$REAL_SESRV
tmux_wait_for "Sending output to FILE :  R.TXT"
RUN=$(pgrep -P "$(tmux_pid)")
for i in $(seq 100); do
    read_bytes=$(sed -n 's/^rchar: //p' "/proc/$RUN/io" 2>/dev/null)
    [ "${read_bytes:-0}" -gt $((RECORDS_SIZE + 2 * 65536)) ] && break
    sleep 0.1
done
kill -TERM "$RUN"
tmux_wait_exit
expect_eq "SIGTERM with held blocks: status" 143 "$STATUS"
expect_full_blocks "SIGTERM with held blocks: the report" 3000 "$WORK/run/R.TXT"
REPORT_FD=$(grep -m1 'R.TXT' "$WORK/trace" | sed 's/.*= //')
expect_eq "SIGTERM with held blocks: the report's write first" "write($REPORT_FD" \
    "$(sed -n '/SIGTERM/,$p' "$WORK/trace" | grep -m1 -o '^write([0-9]*')"

finish
