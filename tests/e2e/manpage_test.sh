# The manual page: it formats without a single warning, its report example is
# what sesrv writes, its crontab lines do what it says they do, and its error
# table is the README's for Unix.
source "$(dirname "$0")/lib.sh"
source "$HERE/exact_lib.sh"
ROOT=$HERE/../..
PAGE=$ROOT/man/sesrv.1

# -ww: every warning; -z: format, print nothing. Both a page and a terminal
# device, and the page's Windows text (-rWIN=1) too.
for device in ps utf8; do
    expect_eq "groff warnings on $device" "" "$(groff -ww -z -man -T"$device" "$PAGE" 2>&1)"
    expect_eq "groff warnings on $device, Windows" "" "$(groff -ww -z -man -rWIN=1 -T"$device" "$PAGE" 2>&1)"
done

# The page as a terminal shows it, on lines too long to wrap or hyphenate, the
# usual indent of seven blanks and all trailing blanks taken off.
TEXT=$(groff -man -Tutf8 -rLL=2000n -P-cbou "$PAGE" 2>&1 | sed 's/^       //; s/[[:space:]]*$//')

# The report example, made again from the sample log.
with_log ""
cp "$ROOT/examples/ACTIVITY.LOG" "$WORK/run/ACTIVITY.LOG"
run_plain -F 03/07/88 -T 03/08/88 '[JOHN.TXT]' -U JOHN SMITH
expect_eq "example run status" 0 "$STATUS"
report=$(tr -d '\r' < "$WORK/run/JOHN.TXT" | sed 's/[[:space:]]*$//')
case "$TEXT" in
    *"$report"*) ;;
    *) fail "the manual's report example differs from what sesrv writes:"; printf '%s\n' "$report" ;;
esac

# ---- The crontab lines ----

# The page's crontab line (five time fields, then the command) that holds TEXT.
crontab_line() {
    grep -E '^[0-9]+ [0-9]+ \* \* \* ' <<<"$TEXT" | grep -F -- "$1" | head -1
}

# run_crontab_line LINE DAY: runs LINE's command as cron would at its minute
# and hour on DAY (yyyy-mm-dd) by a faked clock: through sh, "\%" passed on
# as "%", with $WORK/run standing for /bbs and sesrv on the PATH. Sets STATUS.
run_crontab_line() {
    local line=$1 day=$2 minute hour command
    read -r minute hour _ _ _ command <<<"$line"
    STATUS=none
    [[ $command == "cd /bbs && "* ]] || { fail "crontab line does not begin with cd /bbs: $line"; return; }
    # cron ends the command at a bare "%" and feeds the rest to its input.
    [[ ${command//\\%/} != *%* ]] || { fail "a bare % in the crontab line: $line"; return; }
    command="cd '$WORK/run'${command#cd /bbs}"
    command=${command//\\%/%}
    (export TZ=UTC PATH="$(dirname "$SESRV"):$PATH" \
            ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
     faketime "$day $(printf '%02d:%02d:00' "$hour" "$minute")" setsid -w sh -c "$command" \
         </dev/null >"$WORK/stdout" 2>"$WORK/stderr")
    STATUS=$?
}

# Around the turn of a year: the day before, the last day, and the new day
# before and after five past midnight.
cron_log='Y 261230 2300 24 - JOHN SMITH\r\n  261230 2330\r\n'
cron_log+='Y 261231 0001 96 + SYSOP\r\n  261231 0002\r\n'
cron_log+='Y 261231 2350 24 - LISA GREEN\r\n  270101 0010\r\n'
cron_log+='Y 270101 0004 24 - JOHN SMITH\r\n  270101 0005\r\n'
cron_log+='N 270101 2200 12 * NEW CALLER\r\n  270101 2210\r\n'

if ! command -v faketime >/dev/null; then
    fail "faketime is not installed (tools/test.sh installs it)"
else
    line=$(crontab_line yesterday)
    if [ -z "$line" ]; then
        fail "no crontab line for yesterday's report"
    else
        with_log "$cron_log"
        run_crontab_line "$line" 2027-01-01
        expect_eq "yesterday's crontab line: status" 0 "$STATUS"
        report=$(sed -n 's/.*\[\([^]]*\)\].*/\1/p' <<<"$line")
        header_lines 12/31/26 01/01/27 '*'
        expect_lines "yesterday's crontab line: the report holds the whole of yesterday" \
            "$WORK/run/$report" "${HEADER[@]}" \
            "12/31/26[12:01 am ] - 12/31/26[12:02 am ] I = 9600 <YES> SYSOP" \
            "12/31/26[11:50 pm ] - 01/01/27[12:10 am ] V = 2400 <YES> LISA GREEN"
    fi
    line=$(crontab_line "sesrv '&'")
    if [ -z "$line" ]; then
        fail "no crontab line for the daily report"
    else
        with_log "$cron_log"
        run_crontab_line "$line" 2027-01-01
        expect_eq "daily crontab line: status" 0 "$STATUS"
        header_lines 01/01/27 '**/**/**' '*'
        expect_lines "daily crontab line: the report holds today's sessions" \
            "$WORK/run/DAILY.LOG" "${HEADER[@]}" \
            "01/01/27[12:04 am ] - 01/01/27[12:05 am ] V = 2400 <YES> JOHN SMITH" \
            "01/01/27[10:00 pm ] - 01/01/27[10:10 pm ] * = 1200 <NO > NEW CALLER"
    fi
fi

# ---- The sections a user looks things up in ----

# The text of section NAME of the page, up to the next section.
section() {
    sed -n "/^$1\$/,/^[A-Z][A-Z ]*\$/p" <<<"$TEXT" | sed '$d'
}

# EXIT STATUS names every status a run ends with, each at the start of its entry.
statuses=$(section "EXIT STATUS")
for entry in '0 ' '255 ' '141 ' '129, 131, 143' 'NNN '; do
    grep -q "^$entry" <<<"$statuses" || fail "EXIT STATUS: no entry for ${entry% }"
done
grep -q "^141 .*SIGPIPE" <<<"$statuses" || fail "EXIT STATUS: 141 is not SIGPIPE's"
grep -q "SIGHUP.*SIGQUIT.*SIGTERM" <<<"$statuses" || fail "EXIT STATUS: the signals of 129, 131 and 143 are not named"

# FILES says what a log of line feeds alone gives, in the words the program
# writes for it.
with_log 'Y 880315 2105 24 - JOHN SMITH\n  880315 2140\n'
(cd "$WORK/run" && setsid "$SESRV" </dev/null >/dev/null 2>"$WORK/stderr")
note=$(cat "$WORK/stderr")
[ -n "$note" ] || fail "a log of line feeds alone: no note on standard error"
files=$(section FILES)
grep -qF -- "$note" <<<"$files" || fail "FILES: the note on LF line ends is not the program's: $note"
grep -q "CR LF" <<<"$files" || fail "FILES: the log's CR LF line ends are not named"

# The report name's entry allows blanks, as the program does, and names the
# 40-character cut.
options=$(section OPTIONS)
grep -q "no blanks" <<<"$options" && fail "OPTIONS: the report name is still said to hold no blanks"
grep -q "first 40 characters" <<<"$options" || fail "OPTIONS: the report name's 40 characters are not named"
with_log 'Y 880315 2105 24 - JOHN SMITH\r\n  880315 2140\r\n'
run_plain '[MY REPORT.TXT]'
expect_eq "a report name with a blank: status" 0 "$STATUS"
[ -f "$WORK/run/MY REPORT.TXT" ] || fail "a report name with a blank: MY REPORT.TXT not created"

# Every row of the README's error table, as "NNN meaning: Unix errors".
squeeze() {
    local t
    t=$(tr -s ' \n\t' '   ' <<<"$1")
    t=${t#" "}
    echo "${t%" "}"
}
flat=" $(squeeze "$TEXT") "
rows=0
while IFS='|' read -r _ number meaning errors _; do
    number=$(squeeze "$number")
    [[ $number =~ ^[0-9]+$ ]] || continue
    rows=$((rows + 1))
    entry="$number $(squeeze "$meaning"): $(squeeze "$errors")"
    case "$flat" in
        *" $entry "*) ;;
        *) fail "error table entry missing from the manual: $entry" ;;
    esac
done < <(sed "/^## On Windows/q" "$ROOT/README.md")
[ "$rows" -gt 0 ] || fail "no error table found in README.md"

finish
