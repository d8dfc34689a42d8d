# sesrv.exe's run-time error reports: the statuses and report lines of a
# missing log, a report in a missing folder, a report named as the log, and
# a report that may not be written, the same as the Linux build's; and the
# note on a log whose line ends are LF alone.
source "$(dirname "$0")/wine_lib.sh"
source "$E2E/exact_lib.sh"

# error_run WHAT STATUS LINE WORDS...: a run of each build on the sample log
# ends with STATUS and the report line LINE after the same console output,
# and leaves the log as it was.
error_run() {
    local what=$1 status=$2 line=$3 build linux_out
    shift 3
    for build in linux windows; do
        "use_$build"
        run_exact "$@"
        expect_eq "$what ($build): status" "$status" "$STATUS"
        [ "$(tail -n 1 "$WORK/stdout")" = "$line" ] ||
            fail "$what ($build): the last line is $(tail -n 1 "$WORK/stdout" | od -c | head -3)"
        expect_bytes "$what ($build): the log" "$ROOT/examples/ACTIVITY.LOG" "$WORK/run/ACTIVITY.LOG"
        [ -s "$WORK/stderr" ] && fail "$what ($build): stderr: $(head -c 300 "$WORK/stderr")"
        if [ "$build" = linux ]; then
            linux_out=$(cat "$WORK/stdout"; echo .)
        else
            expect_eq "$what: the Windows build's output" "$linux_out" "$(cat "$WORK/stdout"; echo .)"
        fi
    done
}

# The missing log ends the run before anything is written.
with_log ""
rm "$WORK/run/ACTIVITY.LOG"
for build in linux windows; do
    "use_$build"
    run_exact -F 03/01/88 '[R.TXT]'
    expect_eq "missing log ($build): status" 2 "$STATUS"
    expect_stdout "missing log ($build)" $'Runtime error 002 at 0100:0010.\n'
    [ -e "$WORK/run/R.TXT" ] && fail "missing log ($build): a report was made"
done

with_log ""
cp "$ROOT/examples/ACTIVITY.LOG" "$WORK/run/ACTIVITY.LOG"
error_run "report in a missing folder" 3 "Runtime error 003 at 0200:0010." '[NODIR/R.TXT]'
mkdir "$WORK/run/SUB"
error_run "report named as a folder" 5 "Runtime error 005 at 0200:0010." '[SUB]'

# The log under another name: the same name, through a folder, a hard link.
ln "$WORK/run/ACTIVITY.LOG" "$WORK/run/LINK.LOG"
for name in ACTIVITY.LOG SUB/../ACTIVITY.LOG LINK.LOG; do
    error_run "report named $name" 5 "Runtime error 005 at 0200:0008." "[$name]"
done
# Windows names only: the case of its letters and the backslash do not matter.
use_windows
for name in activity.log '.\ACTIVITY.LOG' 'SUB\..\Activity.Log'; do
    run_exact "[$name]"
    expect_eq "report named $name: status" 5 "$STATUS"
    [ "$(tail -n 1 "$WORK/stdout")" = "Runtime error 005 at 0200:0008." ] || fail "report named $name: report line"
    expect_bytes "report named $name: the log" "$ROOT/examples/ACTIVITY.LOG" "$WORK/run/ACTIVITY.LOG"
done

# The report named as the file that standard output or standard error goes
# to: refused, and the console's lines alone land in it. Wine tells what
# file a handle is on only for handles of its own, so Command Prompt under
# Wine makes the redirections for the Windows build.
use_linux
(cd "$WORK/run" && setsid -w "$SESRV" '[R.TXT]' </dev/null >R.TXT 2>"$WORK/stderr")
expect_eq "report is stdout (linux): status" 5 "$?"
mv "$WORK/run/R.TXT" "$WORK/R.linux"
cp "$WINDOWS_EXE" "$WORK/run/sesrv.exe"
in_command_prompt() {
    (cd "$WORK/run" && setsid -w bash "$WINE_RUN" "$WINE_PREFIX" cmd /c "$1" </dev/null >"$WORK/stdout" 2>&1)
}
in_command_prompt 'sesrv.exe [R.TXT] > R.TXT & if errorlevel 5 if not errorlevel 6 echo status 5'
grep -q '^status 5' "$WORK/stdout" || fail "report is stdout (windows): status: $(cat "$WORK/stdout")"
expect_bytes "report is stdout: the Windows build's file" "$WORK/R.linux" "$WORK/run/R.TXT"
printf 'kept\r\n' > "$WORK/run/R.TXT"
in_command_prompt 'sesrv.exe [.\R.TXT] 2>> R.TXT & if errorlevel 5 if not errorlevel 6 echo status 5'
grep -q '^status 5' "$WORK/stdout" || fail "report is stderr (windows): status: $(cat "$WORK/stdout")"
grep -q '^Runtime error 005 at 0200:000C\.' "$WORK/stdout" || fail "report is stderr (windows): report line"
expect_eq "report is stderr (windows): the file" $'kept\r' "$(cat "$WORK/run/R.TXT")"
rm "$WORK/run/R.TXT" "$WORK/run/sesrv.exe"

# The console's input as the report, in a console (Wine makes one for a
# program started in a terminal): it takes no writes, so access denied.
use_windows
tmux_start '[CONIN$]'
tmux_wait_exit
expect_eq "report named CONIN\$: status" 5 "$STATUS"
tmux_wait_for "Runtime error 005 at 0200:0020."
tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null

# A report file that may not be written. Root may write any file whose
# permissions forbid it; an immutable file it may not.
printf 'old report\r\n' > "$WORK/run/OLD.TXT"
chmod a-w "$WORK/run/OLD.TXT"
[ "$(id -u)" -eq 0 ] && chattr +i "$WORK/run/OLD.TXT" 2>/dev/null
if (: >> "$WORK/run/OLD.TXT") 2>/dev/null; then
    echo "NOTE: no file here is read-only to this user; the read-only report is not tried"
else
    error_run "read-only report" 5 "Runtime error 005 at 0200:0010." '[OLD.TXT]'
    [ "$(cat "$WORK/run/OLD.TXT")" = $'old report\r' ] || fail "read-only report: the file changed"
fi
[ "$(id -u)" -eq 0 ] && chattr -i "$WORK/run/OLD.TXT" 2>/dev/null

# A log whose records end in LF alone: each build says so once on standard
# error and ends as a search that found nothing does.
with_log 'Y 880315 2105 24 - JOHN SMITH\n  880315 2140\n'
for build in linux windows; do
    "use_$build"
    run_exact '[R.TXT]'
    expect_eq "LF-only log ($build): status" 0 "$STATUS"
    expect_eq "LF-only log ($build): the note" "ACTIVITY.LOG has LF line ends; its records need CR LF" \
        "$(tr -d '\r' < "$WORK/stderr")"
done

finish
