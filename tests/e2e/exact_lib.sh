# Helpers for end-to-end tests that compare a run's output and files byte for
# byte; sourced after lib.sh.

BANNER=$(printf '%-76s' "SESRV.EXE Ver 1.35  Session Record Viewer for the BBS activity log")

# Runs sesrv in $WORK/run with no terminal and no controlling terminal, stdout
# and stderr kept apart in $WORK/stdout and $WORK/stderr (a command
# substitution would drop their trailing line ends); sets STATUS.
run_exact() {
    (cd "$WORK/run" && setsid -w "$SESRV" "$@" </dev/null >"$WORK/stdout" 2>"$WORK/stderr")
    STATUS=$?
}

# runs_alike REFERENCE OTHER MESSAGE LOG-FILE WORDS...: the builds that
# use_REFERENCE and use_OTHER pick each run on the log; their statuses,
# standard output and error and every file they leave must be the same, byte
# for byte, or the test fails with MESSAGE. Each run is left in
# $WORK/REFERENCE and $WORK/OTHER.
runs_alike() {
    local reference=$1 other=$2 message=$3 log=$4 build
    shift 4
    for build in "$reference" "$other"; do
        with_log ""
        cp "$log" "$WORK/run/ACTIVITY.LOG"
        "use_$build"
        run_exact "$@"
        echo "$STATUS" > "$WORK/run/status"
        cp "$WORK/stdout" "$WORK/run/stdout"
        cp "$WORK/stderr" "$WORK/run/stderr"
        rm -rf "${WORK:?}/$build"
        mv "$WORK/run" "$WORK/$build"
    done
    if ! diff -r "$WORK/$reference" "$WORK/$other" >/dev/null; then
        fail "$message"
        diff -r "$WORK/$reference" "$WORK/$other" | head -20
    fi
    return 0
}

# run_exact at noon on DAY (yyyy-mm-dd) by a faked clock. A sanitizer build
# has to be told to accept the clock library loaded in front of its runtime.
run_on_day() {
    local day=$1
    shift
    if ! command -v faketime >/dev/null; then
        fail "faketime is not installed (tools/test.sh installs it)"
        STATUS=none
        return
    fi
    (cd "$WORK/run" &&
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
            faketime "$day 12:00:00" setsid -w "$SESRV" "$@" \
            </dev/null >"$WORK/stdout" 2>"$WORK/stderr")
    STATUS=$?
}

# expect_bytes WHAT EXPECTED-FILE ACTUAL-FILE
expect_bytes() {
    if ! cmp -s "$2" "$3"; then
        fail "$1"
        diff <(od -c "$2" 2>&1) <(od -c "$3" 2>&1) | head -20
    fi
}

# expect_lines WHAT FILE LINE...: FILE holds exactly the lines, each ended by CR LF.
expect_lines() {
    local what=$1 file=$2
    shift 2
    printf '%s\r\n' "$@" > "$WORK/expected"
    expect_bytes "$what" "$WORK/expected" "$file"
}

# expect_stdout WHAT TEXT: stdout of the last run is exactly TEXT, in plain
# text, and nothing went to stderr.
expect_stdout() {
    printf '%s' "$2" > "$WORK/expected"
    expect_bytes "$1" "$WORK/expected" "$WORK/stdout"
    if grep -q $'\e' "$WORK/stdout"; then fail "$1: escape byte in plain output"; fi
    if [ -s "$WORK/stderr" ]; then fail "$1: stderr: $(head -c 300 "$WORK/stderr")"; fi
}

# Sets NOTICE to the console notice of a report to NAME, as plain text.
notice_of() {
    NOTICE=$'\n'"$BANNER"$'\n\n'" Sending output to FILE :  $1 "$'\n'
}

# The header of a report, as expect_lines takes it.
header_lines() {
    HEADER=(" Fields to Use Search Routine : " " From      : $1" " To        : $2"
            " User Name : $3" "------------------------------------------")
}

# john_report COUNT: $WORK/full.rpt is the report of every record of a log
# of COUNT of the John Smith record of 15 March 1988: its header and lines.
john_report() {
    local i
    header_lines '**/**/**' '**/**/**' '*'
    printf '%s\r\n' "${HEADER[@]}" > "$WORK/full.rpt"
    for i in $(seq "$1"); do
        printf '%s\r\n' "03/15/88[ 9:05 pm ] - 03/15/88[ 9:40 pm ] V = 2400 <YES> JOHN SMITH" >> "$WORK/full.rpt"
    done
}

# expect_full_blocks WHAT COUNT FILE: FILE holds what that report (see
# john_report) puts on the disk in full 128-byte blocks: cut after the last.
expect_full_blocks() {
    john_report "$2"
    head -c $(( $(stat -c %s "$WORK/full.rpt") / 128 * 128 )) "$WORK/full.rpt" > "$WORK/expected.rpt"
    expect_bytes "$1" "$WORK/expected.rpt" "$3"
}

# expect_whole_report WHAT COUNT FILE: FILE holds that report whole.
expect_whole_report() {
    john_report "$2"
    expect_bytes "$1" "$WORK/full.rpt" "$3"
}
