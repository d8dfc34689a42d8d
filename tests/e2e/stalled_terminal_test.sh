# A terminal that takes nothing more (a pty nobody reads) while a report is
# shown on it ('[/dev/tty]' on a big log): the signals that end the run end
# it, and the terminal's open file is left as it was found, never
# non-blocking, so the next program on it can read and write.
source "$(dirname "$0")/lib.sh"

with_log ""
RECORD='Y 880315 2105 24 - JOHN SMITH\r\n  880315 2140\r\n'
for i in $(seq 2000); do printf "$RECORD"; done > "$WORK/run/ACTIVITY.LOG"

# stalled NAME SIGNALS STATUS: the run ends as STATUS says, the terminal blocking.
stalled() {
    local out
    out=$(cd "$WORK/run" && python3 "$HERE/stalled_tty.py" "$2" "$SESRV" '[/dev/tty]')
    echo "$1: $(tr '\n' ' ' <<<"$out")"
    expect_eq "$1: the end" "$3" "$(head -1 <<<"$out")"
    expect_eq "$1: the terminal blocking" "nonblock no" "$(sed -n 2p <<<"$out")"
}

stalled "SIGTERM" TERM "signal 15"
stalled "SIGTERM, then SIGHUP in its handler" TERM,HUP "signal 1"
stalled "SIGTERM, then SIGKILL in its handler" TERM,KILL "signal 9"
stalled "Ctrl-C's signal" INT "status 255"

finish
