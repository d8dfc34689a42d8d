# The cross build in report mode and with plain output, beside the x86-64
# build: the sample log and generated logs give the same statuses, console
# bytes and files.
source "$(dirname "$0")/cross_lib.sh"
source "$E2E/exact_lib.sh"

# ---- The sample log ----

sample=$ROOT/examples/ACTIVITY.LOG
same_run "march report" "$sample" -F 03/01/88 -T 04/01/88 '[ACTIVITY.RPT]'
expect_bytes "march report is the example" "$ROOT/examples/ACTIVITY.RPT" "$WORK/cross/ACTIVITY.RPT"
expect_eq "march report status" 0 "$(cat "$WORK/cross/status")"
same_run "every record" "$sample" '[ALL.TXT]'
same_run "one user" "$sample" '[JOHN.TXT]' -U JOHN SMITH
same_run "the odd log" "$E2E/fixtures/march.log" -F 03/01/88 -T 04/01/88 '[MARCH.TXT]'
expect_bytes "odd log report" "$E2E/fixtures/march_report.txt" "$WORK/cross/MARCH.TXT"
same_run "plain screen" "$sample" -F 03/01/88 -T 04/01/88
same_run "usage screen" "$sample" '?'
same_run "--help" "$sample" --help
same_run "--version" "$sample" --version
expect_eq "--version" "sesrv 1.35" "$(head -n 1 "$WORK/cross/stdout")"

# A name typed in UTF-8, matched in code page 437 (0x9A is "Ü"): only with
# the locale made for the target.
printf 'Y 880315 2105 24 - HANS M\232LLER\r\n  880315 2140\r\nY 880316 0900 24 - JOHN SMITH\r\n  880316 0930\r\n' \
    > "$WORK/names.log"
same_run "a UTF-8 name" "$WORK/names.log" '[HANS.TXT]' -U HANS MÜLLER
expect_eq "a UTF-8 name: its record" 6 "$(wc -l < "$WORK/cross/HANS.TXT")"

# Failures: the same number at the same place.
same_run "no log" /dev/null -F 03/01/88
rm "$WORK/cross/ACTIVITY.LOG"
same_run "a full device" "$sample" '[/dev/full]'
same_run "the log as the report" "$sample" '[ACTIVITY.LOG]'
expect_eq "the log as the report: status" 5 "$(cat "$WORK/cross/status")"

# ---- Generated logs ----

if c++ -O2 -std=c++20 -o "$WORK/make_log" "$ROOT/bench/make_log.cpp" 2>"$WORK/cc.out"; then
    # Of sizes around the reader's 64 KiB blocks and the report's 256 KiB
    # batches and beyond, each from its own random start.
    start=1
    for size in 1K 65535 65536 65537 200K 262145 1M 3M; do
        "$WORK/make_log" "$size" "$start" "$WORK/gen.log"
        same_run "generated log of $size, every record" "$WORK/gen.log" '[ALL.TXT]'
        start=$((start + 1))
    done
    # Beside every record of the 3 MiB log: one user, one month and its cards.
    same_run "generated log, one user" "$WORK/gen.log" '[LISA.TXT]' -U LISA GREEN
    same_run "generated log, one month" "$WORK/gen.log" -F 03/01/90 -T 04/01/90 '[MONTH.TXT]'
    [ "$(wc -l < "$WORK/cross/MONTH.TXT")" -gt 5 ] || fail "generated log, one month: no record reported"
    same_run "generated log, one month's cards" "$WORK/gen.log" -F 03/01/90 -T 03/08/90
else
    fail "make_log does not build"
    cat "$WORK/cc.out"
fi

finish
