# In a locale of 8-bit characters the typed words are read through the
# locale's character set: a user name typed in ISO-8859-1 finds the log's
# code page 437 name, and the notice shows a report name as its characters.
# What is shown goes out in the locale's set wherever it has the glyph, never
# as a byte from 0x80 to 0x9F (a control to an 8-bit terminal), and as an
# ASCII look-alike where it lacks it.
source "$(dirname "$0")/lib.sh"
source "$HERE/exact_lib.sh"
# Bytes are bytes to the tools that look at the output.
export LC_ALL=C

command -v localedef >/dev/null || { echo "SKIP: localedef is missing (Debian package libc-bin)"; exit 0; }
mkdir -p "$WORK/locale"
for made in en_US:ISO-8859-1 ru_RU:KOI8-R; do
    localedef -i "${made%:*}" -f "${made#*:}" "$WORK/locale/${made%:*}.${made#*:}" >"$WORK/localedef.out" 2>&1 ||
        { echo "SKIP: localedef cannot make ${made%:*}.${made#*:}: $(head -c 300 "$WORK/localedef.out")"; exit 0; }
done
LATIN1=en_US.ISO-8859-1
KOI8=ru_RU.KOI8-R

# The log's names in code page 437: HANS MÜLLER, JOSÉ äöü, a name of a
# peseta sign and a shade, which ISO-8859-1 lacks, and ROOM 2².
with_log 'Y 880315 2105 24 - HANS M\232LLER\r\n  880315 2140\r\n'\
'Y 880316 1000 24 - JOS\220 \204\224\201\r\n  880316 1010\r\n'\
'Y 880317 1000 24 - \236 \261\r\n  880317 1010\r\n'\
'Y 880320 1000 24 - ROOM 2\375\r\n  880320 1010\r\n'

# in_locale LOCALE COMMAND...: runs COMMAND in $WORK/run in the made LOCALE,
# standard output and error to $WORK/stdout and $WORK/stderr; sets STATUS.
in_locale() {
    local locale=$1
    shift
    (cd "$WORK/run" && LOCPATH="$WORK/locale" LC_ALL=$locale setsid -w "$@" \
        </dev/null >"$WORK/stdout" 2>"$WORK/stderr")
    STATUS=$?
}

# A name typed in ISO-8859-1 selects the record and heads the report in
# code page 437; the report's name is created as typed and shown as its
# characters, in ISO-8859-1 again.
in_locale $LATIN1 "$SESRV" $'[M\xdcLLER.TXT]' -U HANS $'M\xdcLLER'
expect_eq "ISO-8859-1 report: status" 0 "$STATUS"
header_lines '**/**/**' '**/**/**' $'HANS M\232LLER'
[ -f "$WORK/run/M"$'\xdc'"LLER.TXT" ] || fail "ISO-8859-1 report: its file not created as typed"
expect_lines "ISO-8859-1 report: the record found" "$WORK/run/M"$'\xdc'"LLER.TXT" "${HEADER[@]}" \
    $'03/15/88[ 9:05 pm ] - 03/15/88[ 9:40 pm ] V = 2400 <YES> HANS M\232LLER'
notice_of $'M\xdcLLER.TXT'
expect_stdout "ISO-8859-1 report: notice" "$NOTICE"$'\n'

# The card on a pipe: the typed name and the log's, each shown in the
# locale's own letters; the peseta and the shade as look-alikes; the frame,
# which the set lacks, in ASCII.
in_locale $LATIN1 "$SESRV" -F 03/16/88 -T 03/17/88 -U JOS$'\xc9' $'\xe4\xf6\xfc'
expect_eq "ISO-8859-1 card: status" 0 "$STATUS"
expect_eq "ISO-8859-1 card: the name typed and found" 2 "$(grep -ac $'JOS\xc9 \xe4\xf6\xfc' "$WORK/stdout")"
grep -aq '^ +=*+$' "$WORK/stdout" || fail "ISO-8859-1 card: no double frame of + and ="
in_locale $LATIN1 "$SESRV" -F 03/17/88 -T 03/18/88
grep -aq "User's Name   | P #   " "$WORK/stdout" || fail "ISO-8859-1 card: glyphs the set lacks not as look-alikes"

# In KOI8-R a byte is not its character's code point: ² is 0x9D there. The
# name typed so is ROOM 2² all the same, and selects its record.
in_locale $KOI8 "$SESRV" '[K.TXT]' -F 03/20/88 -T 03/21/88 -U ROOM $'2\x9d'
expect_eq "KOI8-R report: status" 0 "$STATUS"
header_lines 03/20/88 03/21/88 $'ROOM 2\375'
expect_lines "KOI8-R report: the record found" "$WORK/run/K.TXT" "${HEADER[@]}" \
    $'03/20/88[10:00 am ] - 03/20/88[10:10 am ] V = 2400 <YES> ROOM 2\375'

# KOI8-R has the double lines, but the single ones only from 0x80 to 0x9F:
# those become look-alikes, and no such byte goes out.
in_locale $KOI8 "$SESRV" -F 03/15/88 -T 03/16/88
expect_eq "KOI8-R card: status" 0 "$STATUS"
expect_eq "KOI8-R card: no byte from 0x80 to 0x9F" 0 "$(LC_ALL=C grep -ac $'[\x80-\x9f]' "$WORK/stdout")"
expect_eq "KOI8-R card: the double frame in the set's own lines" \
    $' \xa5'"$(printf '\xa0%.0s' $(seq 76))"$'\xa8' "$(sed -n 3p "$WORK/stdout")"
LC_ALL=C grep -aq '^ .   +-*+   .$' "$WORK/stdout" || fail "KOI8-R card: single lines not as look-alikes"

# In a terminal of ISO-8859-1 (a GNU screen window of that encoding) the card
# shows the letters as themselves.
if command -v screen >/dev/null; then
    SESSION="sesrv-test-$$"
    printf 'startup_message off\ndefencoding iso8859-1\n' > "$WORK/screenrc"
    trap 'screen -S "$SESSION" -X quit >/dev/null 2>&1; rm -rf "$WORK"' EXIT
    (cd "$WORK/run" && env -u TMUX -u STY TERM=xterm LOCPATH="$WORK/locale" LC_ALL=$LATIN1 \
        screen -c "$WORK/screenrc" -D -m -S "$SESSION" "$SESRV" -F 03/16/88 -T 03/17/88) &
    shown=0
    for i in $(seq 100); do
        rm -f "$WORK/copy"
        screen -S "$SESSION" -X hardcopy "$WORK/copy" >/dev/null 2>&1
        for j in $(seq 20); do [ -s "$WORK/copy" ] && break; sleep 0.05; done
        if grep -aq "PRESS ANY KEY" "$WORK/copy" 2>/dev/null; then
            shown=1
            break
        fi
        sleep 0.1
    done
    expect_eq "ISO-8859-1 terminal: the card shown" 1 "$shown"
    grep -aq $'User\'s Name   | JOS\xc9 \xe4\xf6\xfc ' "$WORK/copy" ||
        { fail "ISO-8859-1 terminal: the name's letters"; grep -a "Name" "$WORK/copy"; }
    screen -S "$SESSION" -X stuff q
else
    echo "SKIP: the ISO-8859-1 terminal part needs GNU screen (Debian package screen)"
fi

finish
