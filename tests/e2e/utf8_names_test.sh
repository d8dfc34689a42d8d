# In a UTF-8 locale the user name typed on the command line is matched, shown
# and written to the report header in the log's code page 437; the report
# name stays the Unix file name as typed. In other locales the typed bytes
# are taken as they stand.
source "$(dirname "$0")/lib.sh"
source "$HERE/exact_lib.sh"

# The sample log and a few callers with names beyond ASCII, in code page 437:
# HANS MÜLLER, ÉLODIE ÇA, and a name drawn in box characters ╔═╗.
with_log ""
cp "$HERE/../../examples/ACTIVITY.LOG" "$WORK/run/ACTIVITY.LOG"
printf 'Y 880320 1000 24 - HANS M\232LLER\r\n  880320 1010\r\n' >> "$WORK/run/ACTIVITY.LOG"
printf 'Y 880320 1100 24 - \220LODIE \200A\r\n  880320 1110\r\n' >> "$WORK/run/ACTIVITY.LOG"
printf 'Y 880320 1200 24 - \311\315\273\r\n  880320 1210\r\n' >> "$WORK/run/ACTIVITY.LOG"

# report LOCALE NAME...: a report run for the user NAME into R.TXT.
report() {
    local locale=$1
    shift
    (cd "$WORK/run" && LC_ALL=$locale setsid -w "$SESRV" '[R.TXT]' -U "$@" \
        </dev/null >"$WORK/stdout" 2>"$WORK/stderr")
    STATUS=$?
}

# expect_report WHAT NAME-IN-HEADER LINE...: R.TXT is the header and LINEs.
expect_report() {
    local what=$1 name=$2
    shift 2
    expect_eq "$what: status" 0 "$STATUS"
    header_lines '**/**/**' '**/**/**' "$name"
    expect_lines "$what: report" "$WORK/run/R.TXT" "${HEADER[@]}" "$@"
}

report C.UTF-8 HANS MÜLLER
expect_report "Müller, UTF-8" $'HANS M\232LLER' \
    $'03/20/88[10:00 am ] - 03/20/88[10:10 am ] V = 2400 <YES> HANS M\232LLER'
report C.UTF-8 ÉLODIE ÇA
expect_report "Élodie, UTF-8" $'\220LODIE \200A' \
    $'03/20/88[11:00 am ] - 03/20/88[11:10 am ] V = 2400 <YES> \220LODIE \200A'
report C.UTF-8 ╔═╗
expect_report "box drawing, UTF-8" $'\311\315\273' \
    $'03/20/88[12:00 pm ] - 03/20/88[12:10 pm ] V = 2400 <YES> \311\315\273'
# In the C locale the typed bytes are the name: no caller has them.
report C HANS MÜLLER
expect_report "Müller, C locale" 'HANS MÜLLER'

# The sample log's own names select the same records in either locale.
for name in "JOHN SMITH" "TOM O'BRIEN" "PETER VAN DYKE" "ALEXANDRA CONSTANTINOPOULOS"; do
    report C $name
    cp "$WORK/run/R.TXT" "$WORK/c.rpt"
    report C.UTF-8 $name
    expect_eq "$name, UTF-8: status" 0 "$STATUS"
    expect_bytes "$name: the same report in both locales" "$WORK/c.rpt" "$WORK/run/R.TXT"
    [ "$(wc -l < "$WORK/c.rpt")" -gt 5 ] || fail "$name: no record selected"
done

# A report name is created as typed and shown as its characters.
(cd "$WORK/run" && LC_ALL=C.UTF-8 setsid -w "$SESRV" '[RÉSUMÉ.TXT]' -F 03/01/88 -T 04/01/88 \
    </dev/null >"$WORK/stdout" 2>"$WORK/stderr")
expect_eq "résumé: status" 0 "$?"
[ -f "$WORK/run/RÉSUMÉ.TXT" ] || fail "résumé: RÉSUMÉ.TXT not created"
notice_of RÉSUMÉ.TXT
expect_stdout "résumé: notice" "$NOTICE"$'\n'

# A report name keeps its first 40 characters, never part of one: 21 of two
# bytes each stay whole, 25 keep their ".TXT", the 41st goes.
l20=$(printf 'Ł%.0s' $(seq 20))
e21=$(printf 'é%.0s' $(seq 21))
for cut in "a$l20:a$l20" "$e21.TXT:$e21.TXT" "${l20}${l20}Ł:${l20}${l20}"; do
    (cd "$WORK/run" && LC_ALL=C.UTF-8 setsid -w "$SESRV" "[${cut%%:*}]" -F 03/01/88 -T 03/02/88 \
        </dev/null >"$WORK/stdout" 2>"$WORK/stderr")
    expect_eq "${cut##*:}: status" 0 "$?"
    [ -f "$WORK/run/${cut##*:}" ] || { fail "${cut%%:*}: ${cut##*:} not created"; ls "$WORK/run"; }
    rm -f "$WORK/run/${cut##*:}"
done

# In a terminal: the search screen's setting and the card show the name.
export LC_ALL=C.UTF-8
tmux_start -F 03/20/88 -U HANS MÜLLER
tmux_wait_for "PRESS ANY KEY TO CONTINUE SEARCH"
expect_eq "Müller on the screen: settings and card" 2 "$(tmux_screen | grep -c 'HANS MÜLLER')"
tmux_keys q
tmux_wait_exit
expect_eq "Müller on the screen: status" 0 "$STATUS"

finish
