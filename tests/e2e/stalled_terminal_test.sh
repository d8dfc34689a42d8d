# A terminal that takes nothing more (a pty nobody reads) while a report is
# shown on it ('[/dev/tty]' on a big log): the signals that end the run end
# it, and the terminal's open file is left as it was found, never
# non-blocking, so the next program on it can read and write.
source "$(dirname "$0")/lib.sh"

with_log ""
RECORD='Y 880315 2105 24 - JOHN SMITH\r\n  880315 2140\r\n'
for i in $(seq 2000); do printf "$RECORD"; done > "$WORK/run/ACTIVITY.LOG"

# stalled NAME SIGNALS END...: the run ends as one of the ENDs says,
# the terminal blocking. A second signal comes while the first one's handler
# runs, unless the run has ended by then.
stalled() {
    local name=$1 signals=$2 out end
    shift 2
    out=$(cd "$WORK/run" && python3 "$HERE/stalled_tty.py" "$signals" "$SESRV" '[/dev/tty]')
    echo "$name: $(tr '\n' ' ' <<<"$out")"
    for end in "$@" none; do
        [ "$end" != none ] || fail "$name: the end: $(head -1 <<<"$out")"
        [ "$(head -1 <<<"$out")" != "$end" ] || break
    done
    expect_eq "$name: the terminal blocking" "nonblock no" "$(sed -n 2p <<<"$out")"
}

stalled "SIGTERM" TERM "signal 15"
stalled "SIGTERM, then SIGHUP in its handler" TERM,HUP "signal 1" "signal 15"
stalled "SIGTERM, then SIGKILL in its handler" TERM,KILL "signal 9" "signal 15"
stalled "Ctrl-C's signal" INT "status 255"

finish
