# The manual page: it formats without a single warning, its report example is
# what sesrv writes, and its error table is the README's.
source "$(dirname "$0")/lib.sh"
ROOT=$HERE/../..
PAGE=$ROOT/man/sesrv.1

# -ww: every warning; -z: format, print nothing. Both a page and a terminal device.
for device in ps utf8; do
    expect_eq "groff warnings on $device" "" "$(groff -ww -z -man -T"$device" "$PAGE" 2>&1)"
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
done < "$ROOT/README.md"
[ "$rows" -gt 0 ] || fail "no error table found in README.md"

finish
