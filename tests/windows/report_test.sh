# sesrv.exe in report mode and with plain output, beside the Linux build: the
# sample log and generated logs give the same report and console bytes, a
# report replaces the one before, the log may be held open by the board, a
# report on the console shows its glyphs, and "@" and "&" read the same date.
source "$(dirname "$0")/wine_lib.sh"
source "$E2E/exact_lib.sh"

# same_run WHAT LOG-FILE WORDS...: both builds run on the log in report or
# plain mode and must leave the same, byte for byte (runs_alike); the
# Windows build says nothing on standard error.
same_run() {
    local what=$1
    shift
    runs_alike linux windows "$what: the Windows build differs from the Linux build" "$@"
    [ -s "$WORK/windows/stderr" ] && fail "$what: stderr: $(head -c 300 "$WORK/windows/stderr")"
    return 0
}

# ---- The sample log ----

sample=$ROOT/examples/ACTIVITY.LOG
same_run "march report" "$sample" -F 03/01/88 -T 04/01/88 '[ACTIVITY.RPT]'
expect_bytes "march report is the example" "$ROOT/examples/ACTIVITY.RPT" "$WORK/windows/ACTIVITY.RPT"
expect_eq "march report status" 0 "$(cat "$WORK/windows/status")"
same_run "every record" "$sample" '[ALL.TXT]'
same_run "one user" "$sample" '[JOHN.TXT]' -U JOHN SMITH
same_run "the odd log" "$E2E/fixtures/march.log" -F 03/01/88 -T 04/01/88 '[MARCH.TXT]'
expect_bytes "odd log report" "$E2E/fixtures/march_report.txt" "$WORK/windows/MARCH.TXT"

# Screen mode with standard output in a file and no keyboard: the search
# screen and the first card as plain text, then 'Q'.
same_run "plain screen" "$sample" -F 03/01/88 -T 04/01/88
same_run "plain screen, character output" "$sample" -O T -U SYSOP
same_run "usage screen" "$sample" '?'
grep -q 'FORMAT |  C>SESRV' "$WORK/windows/stdout" || fail "usage screen: not shown"
same_run "--help" "$sample" --help
grep -q 'FORMAT |  C>SESRV' "$WORK/windows/stdout" || fail "--help: no usage screen"
same_run "--version" "$sample" --version
expect_eq "--version: first line" "sesrv 1.35" "$(head -n 1 "$WORK/windows/stdout")"
expect_eq "--version: status" 0 "$(cat "$WORK/windows/status")"
same_run "-V" "$sample" -V

# ---- The command tail ----

# As Command Prompt hands it over: the tail as typed, split at runs of blanks
# and tabs, quotes kept, "^&" an "&"; in code page 437 and back for a name.
tail_run() {
    (cd "$WORK/run" && LC_ALL=C.UTF-8 setsid -w bash "$WINE_RUN" "$WINE_PREFIX" cmd /c "$1" \
        </dev/null >"$WORK/stdout" 2>"$WORK/stderr")
    STATUS=$?
}
with_log ""
cp "$sample" "$WORK/run/ACTIVITY.LOG"
use_linux
run_exact -F 03/01/88 -T 04/01/88 '[MY' 'REPORT.TXT]' -U JOHN SMITH
mv "$WORK/run/MY REPORT.TXT" "$WORK/linux-tail.txt"
cp "$WINDOWS_EXE" "$WORK/run/sesrv.exe"
tail_run $'sesrv.exe -F 03/01/88   -T 04/01/88\t[MY REPORT.TXT]  -U JOHN   SMITH'
expect_eq "tail: status" 0 "$STATUS"
expect_bytes "tail: the report" "$WORK/linux-tail.txt" "$WORK/run/MY REPORT.TXT"
tail_run 'sesrv.exe "[QUOTED.TXT]" -F 03/01/88 -T 03/02/88'
expect_eq "quoted name: status" 0 "$STATUS"
[ -e "$WORK/run/QUOTED.TXT" ] || [ -e "$WORK/run/\"QUOTED.TXT" ] && fail "quoted name: a report was made"
grep -q 'Fields to Use in Search Routine' "$WORK/stdout" || fail "quoted name: no search screen"
tail_run 'sesrv.exe ^&'
expect_eq "daily report from Command Prompt: status" 0 "$STATUS"
[ -s "$WORK/run/DAILY.LOG" ] || fail "daily report from Command Prompt: no DAILY.LOG"
tail_run 'sesrv.exe -F 03/01/88 [RÉSUMÉ.TXT]'
expect_eq "name beyond ASCII: status" 0 "$STATUS"
[ -s "$WORK/run/RÉSUMÉ.TXT" ] || fail "name beyond ASCII: no RÉSUMÉ.TXT"
grep -q 'Sending output to FILE :  RÉSUMÉ.TXT ' "$WORK/stdout" || fail "name beyond ASCII: the notice"
# Beyond code page 437: the file is made with the name as typed, and its
# notice shows "?" for what the console cannot show; no "?" that came of a
# character shows the usage screen.
for name in ZAŁOGA.TXT R€.TXT; do
    tail_run "sesrv.exe -F 03/01/88 -T 03/02/88 [$name]"
    expect_eq "$name: status" 0 "$STATUS"
    [ -s "$WORK/run/$name" ] || fail "$name: not made"
    grep -q 'FORMAT |' "$WORK/stdout" && fail "$name: the usage screen"
    grep -q "Sending output to FILE :  ${name//[Ł€]/?} " "$WORK/stdout" || fail "$name: the notice"
    rm -f "$WORK/run/$name"
done
# A report name keeps its first 40 characters, however many bytes or UTF-16
# units each takes, and never half of one: 21 of them stay whole, the 41st
# goes, and a character beyond the 16-bit range counts one.
l20=$(printf 'Ł%.0s' $(seq 20))
e21=$(printf 'é%.0s' $(seq 21))
a39=$(printf 'A%.0s' $(seq 39))
for cut in "a$l20:a$l20" "$e21.TXT:$e21.TXT" "${l20}${l20}Ł:${l20}${l20}" "${a39}😀B:${a39}😀"; do
    tail_run "sesrv.exe -F 03/01/88 -T 03/02/88 [${cut%%:*}]"
    expect_eq "${cut##*:}: status" 0 "$STATUS"
    [ -f "$WORK/run/${cut##*:}" ] || { fail "${cut%%:*}: ${cut##*:} not made"; ls "$WORK/run"; }
    rm -f "$WORK/run/${cut##*:}"
done
# A user name holding such a character matches no record, not even one whose
# name holds a "?" where it stands; it shows as "?".
printf 'Y 880301 0900 24 - ?UKASZ\r\n  880301 0930\r\n' > "$WORK/run/ACTIVITY.LOG"
tail_run 'sesrv.exe [R.TXT] -U ŁUKASZ'
expect_eq "-U ŁUKASZ: status" 0 "$STATUS"
header_lines '**/**/**' '**/**/**' '?UKASZ'
expect_lines "-U ŁUKASZ: the report" "$WORK/run/R.TXT" "${HEADER[@]}"
tail_run 'sesrv.exe [R.TXT] -U ?UKASZ'
expect_eq "-U ?UKASZ: status" 0 "$STATUS"
grep -q 'FORMAT |' "$WORK/stdout" || fail "-U ?UKASZ: a typed \"?\" shows the usage screen"
cp "$sample" "$WORK/run/ACTIVITY.LOG"

# ---- The files as a board has them ----

# Each daily run replaces the report of the day before: a shorter report
# over a longer one leaves nothing of the old one behind.
use_linux
run_exact -F 03/01/88 -T 03/02/88 '[SHORT.TXT]'
run_exact -F 03/01/88 -T 03/08/88 '[WEEK.TXT]'
tail_run 'sesrv.exe [R.TXT]'
tail_run 'sesrv.exe -F 03/01/88 -T 03/02/88 [R.TXT]'
expect_eq "a report over a longer one: status" 0 "$STATUS"
expect_bytes "a report over a longer one" "$WORK/run/SHORT.TXT" "$WORK/run/R.TXT"
# The board holds its log open for appending while it runs; Command
# Prompt's 2>> holds it so for the length of the run (the program writes
# nothing to standard error).
tail_run 'sesrv.exe -F 03/01/88 -T 03/08/88 [R.TXT] 2>>ACTIVITY.LOG'
expect_eq "the log held open for appending: status" 0 "$STATUS"
expect_bytes "the log held open for appending: the report" "$WORK/run/WEEK.TXT" "$WORK/run/R.TXT"
expect_bytes "the log held open for appending: the log" "$sample" "$WORK/run/ACTIVITY.LOG"
rm -f "$WORK/run/SHORT.TXT" "$WORK/run/WEEK.TXT" "$WORK/run/R.TXT"

# The console as the report, CON opened for writing only: the log's bytes
# as their glyphs (none acts as a control code), each line after the one
# before, and the shell's next line below the last.
printf 'Y 880301 0005 24 - J\232RGEN\001\016X\r\n  880301 0140\r\n' > "$WORK/run/ACTIVITY.LOG"
run_exact '[CON.TXT]'
shown=$(perl -pe 's/\x9a/\xc3\x9c/g; s/\x01/\xe2\x98\xba/g; s/\x0e/\xe2\x99\xab/g; s/\r$//; s/ +$//' "$WORK/run/CON.TXT")
rm "$WORK/run/CON.TXT"
use_windows
tmux_start_bare '[CON]'
tmux_wait_exit
expect_eq "[CON]: status" 0 "$STATUS"
tmux_wait_for "AFTER RUN"
pane=$(tmux_screen | sed 's/ *$//')
[[ $pane == *"$shown"$'\n'"AFTER RUN"* ]] || {
    fail "[CON]: the report is not shown as its glyphs, the shell's line below it"
    printf '%s\n' "$pane" | tail -n 12
}
tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null
cp "$sample" "$WORK/run/ACTIVITY.LOG"

# ---- Generated logs ----

if c++ -O2 -std=c++20 -o "$WORK/make_log" "$ROOT/bench/make_log.cpp" 2>"$WORK/cc.out"; then
    # Blocks of the reader's size and more, with a damaged kind code here
    # and there; one user, a month and every record.
    "$WORK/make_log" 3M 7 "$WORK/big.log"
    "$WORK/make_log" 200K 3 "$WORK/small.log"
    same_run "generated log, every record" "$WORK/big.log" '[ALL.TXT]'
    same_run "generated log, one user" "$WORK/big.log" '[LISA.TXT]' -U LISA GREEN
    same_run "generated log, one month" "$WORK/big.log" -F 03/01/90 -T 04/01/90 '[MONTH.TXT]'
    same_run "small generated log" "$WORK/small.log" -F 01/01/85 '[FROM85.TXT]'
    [ "$(wc -l < "$WORK/windows/FROM85.TXT")" -gt 5 ] || fail "small generated log: no record reported"
else
    fail "make_log does not build"
    cat "$WORK/cc.out"
fi

# ---- Today's date ----

# Wine reads the clock itself, so a faked clock would reach only the Linux
# build: both run on the real date instead, and again if midnight came in
# between.
today_log() {
    local today
    today=$(date +%y%m%d)
    printf 'Y %s 0800 24 - JOHN SMITH\r\n  %s 0830\r\nY 000301 0900 96 + SYSOP\r\n  000301 0930\r\n' \
        "$today" "$today" > "$WORK/today.log"
}
for attempt in 1 2; do
    day=$(date +%F)
    today_log
    same_run "daily report" "$WORK/today.log" '&'
    cp "$WORK/windows/DAILY.LOG" "$WORK/DAILY.LOG"
    same_run "from and to today" "$WORK/today.log" -F @ -T @ '[TODAY.TXT]'
    [ "$(date +%F)" = "$day" ] && break
done
header_lines "$(date +%m/%d/%y)" '**/**/**' '*'
expect_lines "daily report from today" "$WORK/DAILY.LOG" "${HEADER[@]}" \
    "$(date +%m/%d/%y)[ 8:00 am ] - $(date +%m/%d/%y)[ 8:30 am ] V = 2400 <YES> JOHN SMITH"

finish
