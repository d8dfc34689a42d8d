# The ZIP for Windows, checked from the ZIP itself: one folder with
# sesrv.exe (needing no DLL but Windows' own, with its version and manifest),
# README.txt, LICENSE.txt and the manual for Windows, sesrv.txt, all with
# CR LF line ends, and the sample log and its report in examples\, so that
# the files copied into a board's folder never meet its own ACTIVITY.LOG.
# The manual's Task Scheduler lines run the commands they say, and its error
# table is the README's for Windows.
source "$(dirname "$0")/wine_lib.sh"
source "$E2E/exact_lib.sh"
BUILD=$(realpath "$4")
CPACK=$5

# A path of this machine as Wine's programs name it: drive Z: is the root.
winepath_of() {
    local path
    path=$(realpath "$1")
    echo "Z:${path//\//\\}"
}

if ! (cd "$BUILD" && "$CPACK" -G ZIP) >"$WORK/cpack.out" 2>&1; then
    fail "cpack failed"
    cat "$WORK/cpack.out"
    finish
fi
zip=$(ls "$BUILD"/sesrv-*-windows-x86_64.zip 2>/dev/null | head -n 1)
[ -f "$zip" ] || { fail "no ZIP made"; finish; }
mkdir "$WORK/unpacked"
(cd "$WORK/unpacked" && cmake -E tar xf "$zip") || fail "the ZIP does not unpack"
folder=$WORK/unpacked/$(basename "$zip" .zip)

expected="LICENSE.txt README.txt examples examples/ACTIVITY.LOG examples/ACTIVITY.RPT sesrv.exe sesrv.txt"
expect_eq "the ZIP's files" "$expected" "$(cd "$folder" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"
expect_bytes "examples/ACTIVITY.LOG" "$ROOT/examples/ACTIVITY.LOG" "$folder/examples/ACTIVITY.LOG"
expect_bytes "examples/ACTIVITY.RPT" "$ROOT/examples/ACTIVITY.RPT" "$folder/examples/ACTIVITY.RPT"

# Every line of a text file ends with CR LF, and nothing else holds a CR.
crlf_text() {
    local name=$1 file=$folder/$1
    [ -s "$file" ] || { fail "$name: empty or missing"; return; }
    [ "$(tail -c 2 "$file" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$name: does not end with CR LF"
    [ "$(tr -cd '\n' < "$file" | wc -c)" = "$(grep -c $'\r$' "$file")" ] || fail "$name: a line without CR LF"
    [ "$(tr -cd '\r' < "$file" | wc -c)" = "$(tr -cd '\n' < "$file" | wc -c)" ] || fail "$name: a CR on its own"
}
for name in README.txt LICENSE.txt sesrv.txt; do crlf_text "$name"; done
expect_eq "LICENSE.txt is the licence" "$(cat "$ROOT/LICENSE")" "$(tr -d '\r' < "$folder/LICENSE.txt")"

# The README for Windows users: plain ASCII, so that "type README.txt" shows
# it in any code page, or UTF-8 that says so with its byte-order mark; what
# the program does, where it goes, the two shells, Task Scheduler, the exit
# statuses and the manual; nothing of building it or of Unix.
if LC_ALL=C grep -q '[^[:print:][:space:]]' "$folder/README.txt" &&
    [ "$(head -c 3 "$folder/README.txt" | od -An -tx1 | tr -d ' ')" != efbbbf ]; then
    fail "README.txt: neither ASCII nor UTF-8 with a byte-order mark"
fi
readme=$(tr -d '\r' < "$folder/README.txt")
for text in 'ACTIVITY.LOG' 'C:\sesrv' 'not into the' 'Command Prompt' 'PowerShell' 'sesrv ^&' ".\sesrv '&'" \
    "-F '@'" '[MY REPORT.TXT]' '"[MY REPORT.TXT]" is no report name' 'Ctrl-Break' '255' 'Runtime error NNN' \
    'sesrv.txt' 'LICENSE.txt' 'examples\'; do
    grep -qF -- "$text" <<<"$readme" || fail "README.txt: nothing of $text"
done
for text in apt-get sudo cmake .deb crontab cron Raspberry /usr/ /dev/ TERM benchmark '](' '```'; do
    grep -qiF -- "$text" <<<"$readme" && fail "README.txt: holds $text, which is no Windows user's"
done
[ "$(wc -l <<<"$readme")" -le 150 ] || fail "README.txt: more than a page or two"

# The manual for Windows: what holds there, and nothing of Unix.
manual=$(tr -d '\r' < "$folder/sesrv.txt")
grep -q '^NAME' <<<"$manual" && grep -q 'sesrv - search a bulletin-board caller log' <<<"$manual" ||
    fail "sesrv.txt is not the manual"
grep -q $'\b' "$folder/sesrv.txt" && fail "sesrv.txt holds overstrikes"
grep -q $'\e' "$folder/sesrv.txt" && fail "sesrv.txt holds escape sequences"
for text in 'Quoting in Command Prompt and PowerShell' 'Ctrl-Break' 'schtasks /create' 'LICENSE.txt' 'Win32 error'; do
    grep -qF -- "$text" <<<"$manual" || fail "sesrv.txt: nothing of $text"
done
for text in 'crontab' 'cron(8)' 'Unix shell' 'Suspend' 'fg ' '/dev/tty' 'TERM' '/usr/share/doc' 'scrollback' \
    'ENOENT' "'[MARCH.TXT]'" 'UTF-8 locale'; do
    grep -qF -- "$text" <<<"$manual" && fail "sesrv.txt: holds $text, which Windows has not"
done

# Every row of the README's Windows error table, as "NNN meaning: Win32
# errors", stands in the manual.
squeeze() {
    local t
    t=$(tr -s ' \n\t' '   ' <<<"$1")
    t=${t#" "}
    echo "${t%" "}"
}
flat=" $(squeeze "$manual") "
rows=0
while IFS='|' read -r _ number meaning errors _; do
    number=$(squeeze "$number")
    [[ $number =~ ^[0-9]+( to [0-9]+)?$ ]] || continue
    rows=$((rows + 1))
    entry="$number $(squeeze "$meaning"): $(squeeze "$errors")"
    case "$flat" in
        *" $entry "*) ;;
        *) fail "Windows error table entry missing from sesrv.txt: $entry" ;;
    esac
done < <(sed -n '/^## On Windows/,/^## /p' "$ROOT/README.md")
[ "$rows" -gt 0 ] || fail "no Windows error table found in README.md"

# Only Windows' own libraries.
if command -v x86_64-w64-mingw32-objdump >/dev/null; then
    dlls=$(x86_64-w64-mingw32-objdump -p "$folder/sesrv.exe" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | LC_ALL=C sort | tr '\n' ' ')
    expect_eq "sesrv.exe's libraries" "kernel32.dll msvcrt.dll " "$dlls"
fi

# The version and the manifest, as Windows reads them.
shown=$(bash "$WINE_RUN" "$WINE_PREFIX" "$BUILD/tests/windows/show_resources.exe" "$(winepath_of "$folder/sesrv.exe")" \
    </dev/null 2>&1 | tr -d '\r')
for text in 'fixed 1.35.0.0 product 1.35.0.0' 'FileVersion=1.35' 'ProductVersion=1.35' 'ProductName=sesrv' \
    'LegalCopyright=Copyright (C) 2026 The sesrv developers. MIT licence' 'OriginalFilename=sesrv.exe' \
    'level="asInvoker"' '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' \
    '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>'; do
    grep -qF -- "$text" <<<"$shown" || fail "sesrv.exe's resources: no $text"
done
grep -q '</assembly>' <<<"$shown" || fail "sesrv.exe's manifest: $(head -c 300 <<<"$shown")"

# The unpacked program on the sample log, in its folder.
(cd "$folder/examples" && setsid -w bash "$WINE_RUN" "$WINE_PREFIX" ..\\sesrv.exe -F 03/01/88 -T 04/01/88 '[MARCH.RPT]' \
    </dev/null >"$WORK/stdout" 2>&1)
expect_eq "unpacked program's status" 0 "$?"
expect_bytes "the unpacked program's report" "$ROOT/examples/ACTIVITY.RPT" "$folder/examples/MARCH.RPT"

# ---- The Task Scheduler lines ----

# The manual's "schtasks /create" line that holds TEXT, and the command it
# has the task run (its /tr).
schtasks_line() {
    grep -E '^ *schtasks /create ' <<<"$manual" | grep -F -- "$1" | head -1 | sed 's/^ *//'
}
task_command() {
    sed -n 's/.* \/tr "\(.*\)"$/\1/p' <<<"$1"
}

# The board's folder: the ZIP's files copied into it, beside its own log.
# Sessions of the day before yesterday, yesterday and today, by the real
# clock: Wine reads it itself.
board_log() {
    local d0 d1 d2
    d0=$(date -d '2 days ago' +%y%m%d) d1=$(date -d yesterday +%y%m%d) d2=$(date +%y%m%d)
    printf 'Y %s 2350 24 - JOHN SMITH\r\n  %s 0010\r\n' "$d0" "$d1" > "$WORK/run/ACTIVITY.LOG"
    printf 'Y %s 0001 96 + SYSOP\r\n  %s 0002\r\n' "$d1" "$d1" >> "$WORK/run/ACTIVITY.LOG"
    printf 'Y %s 2350 24 - LISA GREEN\r\n  %s 0010\r\n' "$d1" "$d2" >> "$WORK/run/ACTIVITY.LOG"
    printf 'Y %s 0004 24 - JOHN SMITH\r\n  %s 0005\r\n' "$d2" "$d2" >> "$WORK/run/ACTIVITY.LOG"
    cp "$folder/sesrv.exe" "$folder/README.txt" "$folder/LICENSE.txt" "$folder/sesrv.txt" "$WORK/run/"
    cp -r "$folder/examples" "$WORK/run/"
}

daily=$(schtasks_line 'sesrv ^&')
yesterday=$(schtasks_line 'YESTERDAY.TXT')
# The README's lines are the manual's, which are run below.
for line in "$daily" "$yesterday"; do
    grep -qxF -- "  $line" <<<"$readme" || fail "README.txt: not the manual's task line: $line"
done
[[ $daily == *'/sc daily /st 23:55 '* ]] || fail "no daily task at five to midnight: $daily"
[[ $yesterday == *'/sc daily /st 00:05 '* ]] || fail "no task at five past midnight: $yesterday"

for attempt in 1 2; do
    day=$(date +%F)
    with_log ""
    board_log
    board=$(winepath_of "$WORK/run")
    # The daily report: the task's command as Task Scheduler starts it,
    # through Command Prompt, in the board's folder.
    command=$(task_command "$daily")
    [[ $command == 'cmd /c '* ]] || fail "the daily task runs no Command Prompt: $command"
    command=${command#cmd /c }
    (cd / && setsid -w bash "$WINE_RUN" "$WINE_PREFIX" cmd /c "${command//C:\\BBS/"$board"}" </dev/null >"$WORK/stdout" 2>&1)
    expect_eq "daily task: status" 0 "$?"
    header_lines "$(date +%m/%d/%y)" '**/**/**' '*'
    expect_lines "daily task: the report holds today's sessions" "$WORK/run/DAILY.LOG" "${HEADER[@]}" \
        "$(date +%m/%d/%y)[12:04 am ] - $(date +%m/%d/%y)[12:05 am ] V = 2400 <YES> JOHN SMITH"
    # The whole of yesterday. Wine has no PowerShell: its part is played
    # here, the date as PowerShell writes it and its quotes taken away, and
    # the rest runs as the task would run it.
    command=$(task_command "$yesterday")
    prefix='powershell -NoProfile -Command cd C:\BBS; .\sesrv '
    date_expression="(Get-Date).AddDays(-1).ToString('MM\\/dd\\/yy')"
    if [[ $command != "$prefix"* || $command != *"$date_expression"* ]]; then
        fail "the task for yesterday is not the PowerShell command this test plays: $command"
        break
    fi
    words=${command#"$prefix"}
    words=${words//"$date_expression"/$(date -d yesterday +%m/%d/%y)}
    words=${words//\'/}
    set -f  # the words as they are, brackets and all
    (cd "$WORK/run" && setsid -w bash "$WINE_RUN" "$WINE_PREFIX" sesrv.exe $words </dev/null >"$WORK/stdout" 2>&1)
    status=$?
    set +f
    expect_eq "task for yesterday: status" 0 "$status"
    header_lines "$(date -d yesterday +%m/%d/%y)" "$(date +%m/%d/%y)" '*'
    expect_lines "task for yesterday: the report holds the whole of yesterday" "$WORK/run/YESTERDAY.TXT" \
        "${HEADER[@]}" \
        "$(date -d yesterday +%m/%d/%y)[12:01 am ] - $(date -d yesterday +%m/%d/%y)[12:02 am ] I = 9600 <YES> SYSOP" \
        "$(date -d yesterday +%m/%d/%y)[11:50 pm ] - $(date +%m/%d/%y)[12:10 am ] V = 2400 <YES> LISA GREEN"
    [ "$(date +%F)" = "$day" ] && break
done

finish
