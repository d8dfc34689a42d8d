# Standard output that takes nothing more: a reader that goes away ends the
# run quietly with SIGPIPE's status, as filters end, and the report is
# whole; a full disk still gets its error report, on standard error.
source "$(dirname "$0")/lib.sh"
source "$HERE/exact_lib.sh"

RECORD='Y 880315 2105 24 - JOHN SMITH\r\n  880315 2140\r\n'
with_log "$(for i in $(seq 300); do printf '%s' "$RECORD"; done)"

# Far more pages than a pipe holds; head takes three lines and leaves.
(cd "$WORK/run" && { setsid "$SESRV" 2> "$WORK/err" < /dev/null; echo $? > "$WORK/status"; } | head -3 > /dev/null)
expect_eq "reader gone: status" 141 "$(cat "$WORK/status")"
expect_eq "reader gone: not a word" "" "$(cat "$WORK/err")"

# The same with SIGPIPE blocked by the caller, a mask that outlives exec: the
# signal then cannot end the run, which ends with its status all the same.
(cd "$WORK/run" && { setsid python3 -c 'import os, signal, sys
signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGPIPE})
os.execv(sys.argv[1], sys.argv[1:])' "$SESRV" 2> "$WORK/err" < /dev/null; echo $? > "$WORK/status"; } | head -3 > /dev/null)
expect_eq "reader gone, SIGPIPE blocked: status" 141 "$(cat "$WORK/status")"
expect_eq "reader gone, SIGPIPE blocked: not a word" "" "$(cat "$WORK/err")"

# A report run whose reader leaves while the walk waits on a live log: the
# log then ends, and the run with it at its last line end on standard
# output; the report is made whole and closed before that, every line of
# what came in it.
with_log ""
rm "$WORK/run/ACTIVITY.LOG"
mkfifo "$WORK/run/ACTIVITY.LOG" "$WORK/leave"
(
    cd "$WORK/run"
    { setsid "$SESRV" '[R.TXT]' 2> "$WORK/err" < /dev/null; echo $? > "$WORK/status"; } |
        { head -c 1 > /dev/null; read -r _ < "$WORK/leave"; exec 0<&-; touch "$WORK/gone"; }
) &
RUN=$!
exec 7> "$WORK/run/ACTIVITY.LOG"
for i in $(seq 10); do printf "$RECORD" >&7; done
echo > "$WORK/leave"
for i in $(seq 100); do [ -e "$WORK/gone" ] && break; sleep 0.1; done
exec 7>&-
wait "$RUN"
expect_eq "report, reader gone: status" 141 "$(cat "$WORK/status")"
expect_eq "report, reader gone: not a word" "" "$(cat "$WORK/err")"
expect_whole_report "report, reader gone: the report" 10 "$WORK/run/R.TXT"

# Standard output on a full disk: the error report goes to standard error.
with_log "$RECORD"
(cd "$WORK/run" && setsid "$SESRV" '[R.TXT]' > /dev/full 2> "$WORK/err" < /dev/null)
expect_eq "full standard output: status" 101 "$?"
expect_eq "full standard output: the report on standard error" "Runtime error 101 at 0300:0010." "$(cat "$WORK/err")"

finish
