#!/usr/bin/env bash
# Times sesrv's report mode on one generated log, beside the floors it cannot
# beat and the awk program a sysop would write instead, all in one run.
#
# Usage: bench/run.sh [SIZE]     SIZE as make_log takes it; default 1G
#
# Three runs: every record, one user, one month; each is the best of three,
# and the two quick ones, with `wc -l`, the best of seven rounds taken in turn.
# Each is set beside `wc -l` on the log (the reading floor), beside copying
# its report in 64 KiB writes (the floor the every-record run is held to),
# in 256 KiB writes (the size of the report's own batches) and in 128-byte
# writes (what one write per report block would cost), and beside
# bench/report.awk under mawk, whose reports must
# equal sesrv's byte for byte. Then the peak resident memory of sesrv on a 1 MiB log
# and on the big one. Figures are printed, never judged: the exit status only
# says whether the runs worked and the reports agreed.
#
# The build goes to build/bench (SESRV_BENCH_BUILD to change it), the logs and
# reports to a temporary directory under TMPDIR (default /tmp), removed at the end.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."

size=${1:-1G}
build=${SESRV_BENCH_BUILD:-build/bench}
random_start=1988
user="LISA GREEN"     # a caller of middling habits: a few in a thousand records
month_from=03/01/90
month_to=04/01/90
tries=3
quick_rounds=7

for tool in mawk /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing (Debian packages mawk, time)" >&2; exit 1; }
done

# The bench preset's settings, in a build directory of one's choice.
cmake -S . -B "$build" --preset bench ${SESRV_WERROR:+-DSESRV_WERROR=$SESRV_WERROR} >/dev/null
cmake --build "$build" --target sesrv make_log copy_blocks >/dev/null
sesrv=$(realpath "$build/sesrv")
make_log=$(realpath "$build/bench/make_log")
copy_blocks=$(realpath "$build/bench/copy_blocks")
awk_program=$(realpath bench/report.awk)

work=$(mktemp -d "${TMPDIR:-/tmp}/sesrv-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/big" "$work/small"

t0=$EPOCHREALTIME
"$make_log" "$size" "$random_start" "$work/big/ACTIVITY.LOG"
t1=$EPOCHREALTIME
generate_us=$(( ${t1/./} - ${t0/./} ))
"$make_log" 1M "$random_start" "$work/small/ACTIVITY.LOG"
cd "$work/big"
# Written back now, so that no run pays for it; then into the page cache,
# where the runs keep it.
sync ACTIVITY.LOG
cat ACTIVITY.LOG > /dev/null

# ---- Timing ----

# best_of VAR COMMAND...: the shortest of $tries runs, in microseconds, into
# VAR. Output files of earlier runs are removed first (outside the timing), so
# every run creates its file afresh, and what is still to be written back of
# other files goes to the disk before the clock starts: otherwise a run pays
# for the writes of the one before it.
best_of() {
    local var=$1 best= t_start t_end us i
    shift
    for ((i = 0; i < tries; i++)); do
        rm -f ./*.RPT ./*.AWK ./*.COPY
        sync
        t_start=$EPOCHREALTIME
        "$@" > /dev/null
        t_end=$EPOCHREALTIME
        us=$(( ${t_end/./} - ${t_start/./} ))
        if [ -z "$best" ] || [ "$us" -lt "$best" ]; then best=$us; fi
    done
    printf -v "$var" '%s' "$best"
}

# The reports of the last runs are compared, so each pair runs back to back.
same_report() {
    if ! cmp -s "$1" "$2"; then
        echo "run.sh: $1 and $2 differ:" >&2
        cmp "$1" "$2" >&2 || true
        exit 1
    fi
}

mawk_report() {  # FILE then mawk -v options
    local file=$1
    shift
    mawk "$@" -f "$awk_program" ACTIVITY.LOG > "$file"
}

copy_report() {  # a copy of ALL.KEEP in 128-byte writes
    "$copy_blocks" 128 ALL.KEEP ALL.COPY
}

copy_report_64k() {  # a copy of ALL.KEEP in 64 KiB writes
    "$copy_blocks" 65536 ALL.KEEP ALL.COPY
}

copy_report_256k() {  # in 256 KiB writes, the report's own batches
    "$copy_blocks" 262144 ALL.KEEP ALL.COPY
}

# The small reports first: the big ones leave much to write back behind them.
best_of user_awk_us mawk_report USER.AWK -v user="$user"
mv USER.AWK USER.KEEP
best_of month_awk_us mawk_report MONTH.AWK -v from="$month_from" -v to="$month_to"
mv MONTH.AWK MONTH.KEEP

# The floor and the two quick sesrv runs take turns, round after round, so
# that each meets the machine as busy as the others; a fraction of a second
# each, they get more rounds than the long runs.
wc_us= user_us= month_us=
keep_best() {  # VAR US: VAR = the smaller
    if [ -z "${!1}" ] || [ "$2" -lt "${!1}" ]; then printf -v "$1" '%s' "$2"; fi
}
tries_before=$tries tries=1
for ((round = 0; round < quick_rounds; round++)); do
    best_of round_us wc -l ACTIVITY.LOG
    keep_best wc_us "$round_us"
    best_of round_us "$sesrv" '[USER.RPT]' -U $user
    keep_best user_us "$round_us"
    same_report USER.RPT USER.KEEP
    user_records=$(( $(wc -l < USER.RPT) - 5 ))
    best_of round_us "$sesrv" -F "$month_from" -T "$month_to" '[MONTH.RPT]'
    keep_best month_us "$round_us"
    same_report MONTH.RPT MONTH.KEEP
    month_records=$(( $(wc -l < MONTH.RPT) - 5 ))
done
tries=$tries_before
rm -f ./*.RPT ./*.KEEP

# Every record: sesrv and the 64 KiB and 256 KiB copies of its report take
# turns, so that all meet the same state of the disk's write-back. The 128-byte copy comes
# after them: the run after it, when its file had just gone, took up to
# twice as long (on a file system that discards freed blocks at once).
"$sesrv" -F '**/**/**' -T '**/**/**' '[ALL.RPT]' > /dev/null
mv ALL.RPT ALL.KEEP
all_us= copy_us= copy64k_us= copy256k_us=
for ((round = 0; round < tries; round++)); do
    tries_before=$tries tries=1
    best_of round_us "$sesrv" -F '**/**/**' -T '**/**/**' '[ALL.RPT]'
    keep_best all_us "$round_us"
    best_of round_us copy_report_64k
    keep_best copy64k_us "$round_us"
    best_of round_us copy_report_256k
    keep_best copy256k_us "$round_us"
    tries=$tries_before
done
best_of copy_us copy_report
best_of all_awk_us mawk_report ALL.AWK
same_report ALL.KEEP ALL.AWK
records=$(( $(wc -l < ALL.KEEP) - 5 ))
report_bytes=$(stat -c %s ALL.KEEP)
rm -f ALL.KEEP

# Peak resident memory, in KiB, of an every-record report.
peak_rss() {
    (cd "$1" && /usr/bin/time -v "$sesrv" -F '**/**/**' -T '**/**/**' '[RSS.RPT]' 2>&1 >/dev/null |
        awk '/Maximum resident set size/ { print $NF }'; rm -f RSS.RPT)
}
rss_small=$(peak_rss "$work/small")
rss_big=$(peak_rss "$work/big")

# ---- Figures ----

seconds() { awk -v us="$1" 'BEGIN { printf "%.3f", us / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.2f", k / 1024 }'; }
# verdict FIGURE OP LIMIT: "met" or "not met", for the reader only.
verdict() { awk -v f="$1" -v l="$3" -v op="$2" 'BEGIN { ok = op == "<=" ? f <= l : f >= l; print ok ? "met" : "not met" }'; }

log_bytes=$(stat -c %s ACTIVITY.LOG)
echo "sesrv report benchmark"
echo "machine: $(nproc) CPUs, $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(free -g | awk '/^Mem:/ { print $2 }') GiB memory"
echo "log: $size ($log_bytes bytes), $records records, generated in $(seconds "$generate_us") s; best of $tries runs, $quick_rounds for wc -l and the quick sesrv runs"
echo
printf '%-13s %-8s %9s %9s %9s %12s\n' run program seconds "x floor" "x mawk" "mawk/sesrv"
row() {  # RUN PROGRAM US [FLOOR_US [MAWK_US]]
    local vs_floor="" vs_mawk="" speedup=""
    [ -n "${4:-}" ] && vs_floor=$(ratio "$3" "$4")
    if [ -n "${5:-}" ]; then
        vs_mawk=$(ratio "$3" "$5")
        [ "$2" = sesrv ] && speedup=$(ratio "$5" "$3")
    fi
    printf '%-13s %-8s %9s %9s %9s %12s\n' "$1" "$2" "$(seconds "$3")" "$vs_floor" "$vs_mawk" "$speedup"
}
row "every record" "wc -l" "$wc_us" "" "$all_awk_us"
row "" copy64k "$copy64k_us" "" "$all_awk_us"
row "" copy256k "$copy256k_us" "$copy64k_us" "$all_awk_us"
row "" copy128 "$copy_us" "$copy64k_us" "$all_awk_us"
row "" sesrv "$all_us" "$copy64k_us" "$all_awk_us"
row "" mawk "$all_awk_us" "$copy64k_us"
row "one user" sesrv "$user_us" "$wc_us" "$user_awk_us"
row "" mawk "$user_awk_us" "$wc_us"
row "one month" sesrv "$month_us" "$wc_us" "$month_awk_us"
row "" mawk "$month_awk_us" "$wc_us"
echo
echo "floors: wc -l on the log for one user and one month, copy64k (the report copied in 64 KiB writes) for every record; copy256k copies it in 256 KiB writes (the report's own batches), copy128 in 128-byte writes"
echo "reports: every record $records lines ($report_bytes bytes), one user ($user) $user_records, one month ($month_from-$month_to) $month_records; each equal to mawk's"
echo "peak RSS of sesrv (every record): $(mib "$rss_small") MiB on a 1 MiB log, $(mib "$rss_big") MiB on the $size log"
echo
all_floor=$(ratio "$all_us" "$copy64k_us"); all_speed=$(ratio "$all_awk_us" "$all_us")
user_floor=$(ratio "$user_us" "$wc_us"); user_speed=$(ratio "$user_awk_us" "$user_us")
month_floor=$(ratio "$month_us" "$wc_us"); month_speed=$(ratio "$month_awk_us" "$month_us")
echo "targets (for reading only; nothing here fails the run):"
echo "  every record: ${all_floor}x copy64k (<= 2: $(verdict "$all_floor" "<=" 2)), ${all_speed}x faster than mawk (>= 20: $(verdict "$all_speed" ">=" 20))"
echo "  one user:     ${user_floor}x wc -l (<= 2: $(verdict "$user_floor" "<=" 2)), ${user_speed}x faster than mawk (>= 5: $(verdict "$user_speed" ">=" 5))"
echo "  one month:    ${month_floor}x wc -l (<= 2: $(verdict "$month_floor" "<=" 2)), ${month_speed}x faster than mawk (>= 5: $(verdict "$month_speed" ">=" 5))"
rss_most=$(( rss_small > rss_big ? rss_small : rss_big ))
echo "  peak RSS:     $(mib "$rss_small") and $(mib "$rss_big") MiB (< 4: $(verdict "$(mib "$rss_most")" "<=" 3.999))"
echo "  beside the report's own batch size: sesrv takes $(ratio "$all_us" "$copy256k_us")x copy256k (for reading only; no target)"
echo "  one write per 128-byte block: copy128 takes $(ratio "$copy_us" "$copy64k_us")x copy64k; mawk / copy128 = $(ratio "$all_awk_us" "$copy_us")x"
