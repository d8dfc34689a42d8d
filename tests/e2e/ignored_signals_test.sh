# A signal the caller set to be ignored stays ignored, as nohup and a
# script's "cmd &" mean it: a report from a live log (a FIFO fed a little at
# a time) runs on through the signal to the log's end, status 0, the report
# whole, byte for byte what a run on the same records as a file writes.
source "$(dirname "$0")/lib.sh"

RECORD='Y 880315 2105 24 - JOHN SMITH\r\n  880315 2140\r\n'
with_log ""
for i in $(seq 40); do printf "$RECORD" >> "$WORK/run/ACTIVITY.LOG"; done
(cd "$WORK/run" && "$SESRV" '[WHOLE.TXT]' > /dev/null 2>&1)

# live_run NAME COMMAND SIGNAL: COMMAND (run by sh in $WORK/run, its output
# to a file) reads a FIFO log; once it has created the report it gets
# SIGNAL, then the rest of the log, then the log's end.
live_run() {
    local name=$1 command=$2 sig=$3 pid status i
    rm -f "$WORK/run/ACTIVITY.LOG" "$WORK/run/R.TXT"
    mkfifo "$WORK/run/ACTIVITY.LOG"
    exec 7<>"$WORK/run/ACTIVITY.LOG"
    (cd "$WORK/run" && exec sh -c "$command" > "$WORK/out" 2>&1 < /dev/null 7>&-) &
    pid=$!
    for i in $(seq 20); do printf "$RECORD" >&7; done
    for i in $(seq 100); do
        [ -e "$WORK/run/R.TXT" ] && break
        sleep 0.05
    done
    kill -"$sig" "$pid"
    for i in $(seq 20); do printf "$RECORD" >&7; done
    exec 7>&-
    wait "$pid"
    status=$?
    expect_eq "$name: status" 0 "$status"
    cmp -s "$WORK/run/WHOLE.TXT" "$WORK/run/R.TXT" || fail "$name: the report not whole"
}

SESRV_Q=$(printf '%q' "$SESRV")
for sig in HUP INT QUIT TERM; do
    live_run "trap '' $sig" "trap '' $sig; exec $SESRV_Q '[R.TXT]'" "$sig"
done
live_run "nohup" "exec nohup $SESRV_Q '[R.TXT]'" HUP

finish
