# Helpers for the end-to-end tests: each test script sources this file and is
# run by CTest as `bash test.sh PATH-TO-SESRV`.
set -u

SESRV=$(realpath "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
FAILED=0
WORK=$(mktemp -d)
TMUX_RUNS=0
TMUX_SOCKET="sesrv-test-$$-0"
trap 'tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null; rm -rf "$WORK"' EXIT

fail() {
    echo "FAIL: $*"
    FAILED=1
}

# expect_eq WHAT EXPECTED ACTUAL
expect_eq() {
    if [ "$2" != "$3" ]; then
        fail "$1"
        diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") | head -20
    fi
}

# A fresh directory holding the given log text (printf format) as ACTIVITY.LOG.
with_log() {
    rm -rf "$WORK/run"
    mkdir -p "$WORK/run"
    printf "$1" > "$WORK/run/ACTIVITY.LOG"
}

# Runs sesrv in $WORK/run with no terminal; sets OUT and STATUS.
run_plain() {
    OUT=$(cd "$WORK/run" && setsid "$SESRV" "$@" </dev/null 2>&1)
    STATUS=$?
}

# Starts sesrv in an 80x25 tmux pane in $WORK/run. The command line is given
# as words, quoted for the shell inside the pane.
tmux_start() {
    local cmd
    cmd=$(printf '%q ' "$SESRV" "$@")
    tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null
    TMUX_RUNS=$((TMUX_RUNS + 1))
    TMUX_SOCKET="sesrv-test-$$-$TMUX_RUNS"
    rm -f "$WORK/status"
    tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -c "$WORK/run" \
        "stty -g > $WORK/stty.before; $cmd; echo \$? > $WORK/status; stty -g > $WORK/stty.after; tput cnorm 2>/dev/null; sleep 30"
}

tmux_keys() {
    tmux -L "$TMUX_SOCKET" send-keys "$@"
}

# Waits until the pane shows TEXT (up to about 5 seconds).
tmux_wait_for() {
    local i
    for i in $(seq 50); do
        tmux -L "$TMUX_SOCKET" capture-pane -p | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "screen never showed: $1"
    tmux_screen
    return 1
}

# Waits for the program to end; sets STATUS.
tmux_wait_exit() {
    local i
    for i in $(seq 50); do
        if [ -s "$WORK/status" ]; then
            STATUS=$(cat "$WORK/status")
            rm -f "$WORK/status"
            return 0
        fi
        sleep 0.1
    done
    fail "the program did not end"
    STATUS=none
    return 1
}

# The pane's text, or with -e its colours too.
tmux_screen() {
    tmux -L "$TMUX_SOCKET" capture-pane -p "$@"
}

# Row N (1-based) of the pane's text.
tmux_row() {
    tmux_screen | sed -n "${1}p"
}

# Cursor position as "x,y", 1-based.
tmux_cursor() {
    local pos
    pos=$(tmux -L "$TMUX_SOCKET" display-message -p '#{cursor_x},#{cursor_y}')
    echo "$(( ${pos%,*} + 1 )),$(( ${pos#*,} + 1 ))"
}

finish() {
    if [ "$FAILED" -ne 0 ]; then
        exit 1
    fi
    exit 0
}
