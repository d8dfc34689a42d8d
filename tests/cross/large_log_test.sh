# A 32-bit build on a log of more than 4 GiB: a sparse file, mostly one long
# line of NULs, with records before the 2 and 4 GiB marks, across the 4 GiB
# mark and after it. Run as the other cross tests, with one more word: report
# (the report of every record) or card (the cards, as plain text).
source "$(dirname "$0")/cross_lib.sh"
source "$E2E/exact_lib.sh"
mode=${5:?report or card}

# put_at OFFSET TEXT: TEXT (printf format) written at OFFSET of the log.
log=$WORK/big/ACTIVITY.LOG
mkdir "$WORK/big"
put_at() {
    printf "$2" | dd of="$log" bs=1 seek="$1" conv=notrunc status=none
}
: > "$log"
put_at 0 'Y 880301 0900 24 - JOHN SMITH\r\n  880301 0930\r\n'
put_at $((2 ** 31 - 8)) '\r\nY 880302 1000 24 - BOB\r\n  880302 1015\r\n'
# The first line begins before the 4 GiB mark and ends after it.
put_at $((2 ** 32 - 20)) '\r\nY 880303 1100 96 + ALEXANDRA CONSTANTINOPOLOUS\r\n  880303 1120\r\n'
put_at $((2 ** 32 + 5 * 2 ** 20 + 3)) '\r\nN 880315 2105  L * JOHN SMITH\r\n  880315 2140\r\n'
size=$(stat -c %s "$log")
[ "$size" -gt $((2 ** 32)) ] && [ "$(du -k "$log" | cut -f1)" -lt 1024 ] ||
    fail "the log is not a sparse file beyond 4 GiB: $size bytes"

# Both builds on the log, each in a directory of its own (the log linked in).
run_in() {
    local dir=$WORK/$1
    shift
    mkdir "$dir"
    ln "$log" "$dir/ACTIVITY.LOG"
    (cd "$dir" && setsid -w "$SESRV" "$@" </dev/null >"$dir/stdout" 2>"$dir/stderr")
    echo $? > "$dir/status"
    rm "$dir/ACTIVITY.LOG"
}
case $mode in
report) words=('[ALL.TXT]') ;;
card) words=() ;;
esac
use_native
run_in native "${words[@]}"
use_cross
run_in cross "${words[@]}"

expect_eq "status" 0 "$(cat "$WORK/cross/status")"
if ! diff -r "$WORK/native" "$WORK/cross" >/dev/null; then
    fail "the $SESRV_DEBIAN_ARCHITECTURE build differs from the x86-64 build"
    diff -r "$WORK/native" "$WORK/cross" | head -20
fi
if [ "$mode" = report ]; then
    header_lines '**/**/**' '**/**/**' '*'
    expect_lines "the report" "$WORK/cross/ALL.TXT" "${HEADER[@]}" \
        "03/01/88[ 9:00 am ] - 03/01/88[ 9:30 am ] V = 2400 <YES> JOHN SMITH" \
        "03/02/88[10:00 am ] - 03/02/88[10:15 am ] V = 2400 <YES> BOB" \
        "03/03/88[11:00 am ] - 03/03/88[11:20 am ] I = 9600 <YES> ALEXANDRA CONSTANTINOPO" \
        "03/15/88[ 9:05 pm ] - 03/15/88[ 9:40 pm ] * = LOC! <NO > JOHN SMITH"
else
    # The last card: the session after the 4 GiB mark.
    expect_eq "cards" 4 "$(grep -c 'PRESS ANY KEY TO CONTINUE SEARCH' "$WORK/cross/stdout")"
    last=$(awk '/Login  Date/ { line = $0 } END { print line }' "$WORK/cross/stdout")
    [[ $last == *03/15/88* ]] || fail "the last card is not the session after the 4 GiB mark: $last"
fi

finish
