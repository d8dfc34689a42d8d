# Run-time errors from real conditions of the system: a path through a file,
# no file descriptor left, a device that is not there.
source "$(dirname "$0")/lib.sh"
source "$HERE/exact_lib.sh"

with_log 'Y 880301 0800 24 - JOHN SMITH\r\n  880301 0815\r\n'
cp "$WORK/run/ACTIVITY.LOG" "$WORK/log.before"

# A file where the path needs a directory: path not found.
run_exact '[ACTIVITY.LOG/R.TXT]'
expect_eq "path through a file: status" 3 "$STATUS"
notice_of ACTIVITY.LOG/R.TXT
expect_stdout "path through a file" "$NOTICE"$'Runtime error 003 at 0200:0010.\n'

# Too many open files. With stdin, stdout and stderr open, a limit of 4 leaves
# one descriptor: the log takes it, and the report's create finds none.
(cd "$WORK/run" && bash -c 'exec 3>&-; ulimit -n 4; exec setsid -w "$@"' _ "$SESRV" '[R.TXT]' \
    </dev/null >"$WORK/stdout" 2>"$WORK/stderr")
STATUS=$?
expect_eq "no descriptor left: status" 4 "$STATUS"
notice_of R.TXT
expect_stdout "no descriptor left" "$NOTICE"$'Runtime error 004 at 0200:0010.\n'
[ -e "$WORK/run/R.TXT" ] && fail "report created without a descriptor"

# The terminal device of a run without a controlling terminal is a device
# that is not there: drive not ready.
run_exact '[/dev/tty]'
expect_eq "no terminal device: status" 152 "$STATUS"
notice_of /dev/tty
expect_stdout "no terminal device" "$NOTICE"$'Runtime error 152 at 0200:0010.\n'

expect_bytes "log untouched by the failed runs" "$WORK/log.before" "$WORK/run/ACTIVITY.LOG"

# A directory named ACTIVITY.LOG is no log: access denied, at the open (not
# at the first read), in either mode.
for args in "" "[R.TXT]"; do
    with_log ""
    rm "$WORK/run/ACTIVITY.LOG"
    mkdir "$WORK/run/ACTIVITY.LOG"
    run_exact $args
    expect_eq "log is a directory, '$args': status" 5 "$STATUS"
    expect_stdout "log is a directory, '$args'" $'Runtime error 005 at 0100:0010.\n'
done

finish
