# Over a link slow both ways (a proxy holds every byte between the terminal
# and the program), nothing the terminal answers ever reaches the program
# that reads the terminal next: not after the usage screen, a report, a
# search with no card, a missing log, cards and Q, or a background run
# brought to the foreground. Each delay runs in a pane of its own, all at
# once.
#
#   bash slow_link_test.sh SESRV [DELAY CASE | spread]
#
# runs every case, or only CASE at DELAY (the names below), or only the
# spread answer: the test suite runs them side by side, since each one spends
# its seconds waiting on the link.
source "$(dirname "$0")/lib.sh"
ONLY_DELAY=${2:-}
ONLY_CASE=${3:-}

# selected DELAY CASE: whether this run has that case.
RAN=0
selected() {
    [ -z "$ONLY_DELAY" ] || { [ "$ONLY_DELAY" = "$1" ] && [ "$ONLY_CASE" = "$2" ]; } || return 1
    RAN=$((RAN + 1))
}

PROXY=$HERE/answer_proxy.py
# As in GNU screen: the search screen goes on the normal screen.
SESRV_Q="env -u TMUX TERM=screen $(printf '%q' "$SESRV")"
JOHN=(-F 03/01/88 -T 04/01/88 -U JOHN SMITH)
JOHN_Q=$(printf '%q ' "${JOHN[@]}")
PROMPT="PRESS ANY KEY TO CONTINUE SEARCH"

# Waits up to about 30 seconds until the pane shows TEXT.
wait_long_for() {
    local i
    for i in $(seq 300); do
        tmux -L "$TMUX_SOCKET" capture-pane -p | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "$CASE: screen never showed: $1"
    tmux_screen
    return 1
}

# heard_nothing [COUNT]: the listener's lines (COUNT of them, the scrollback
# too) say that nothing came, and the shell took no answer for a command.
heard_nothing() {
    wait_long_for "HEARD:" || return
    local want=${1:-1} i
    for i in $(seq 100); do
        [ "$(tmux_screen -S - | grep -c 'HEARD:')" -ge "$want" ] && break
        sleep 0.1
    done
    expect_eq "$CASE: nothing reached the next reader" \
        "$(for i in $(seq "$want"); do echo "HEARD: none"; done)" "$(tmux_screen -S - | grep 'HEARD:')"
    expect_eq "$CASE: the shell took no answer" 0 "$(tmux_screen -S - | grep -c 'not found')"
}

# link_run DELAY SHELL-WORDS: the words run by sh behind the link, then the
# listener for LISTEN seconds.
link_run() {
    tmux_new_server
    tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -c "$WORK/run" \
        python3 "$PROXY" --link "$1" sh -c "$2; echo STATUS \$?; python3 '$PROXY' --listen $LISTEN; sleep 60"
}

# link_shell DELAY [PROXY-OPTIONS]: an interactive bash behind the link,
# which tells of a job that stops at once.
link_shell() {
    local delay=$1
    shift
    tmux_new_server
    tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -c "$WORK/run" \
        python3 "$PROXY" --link "$delay" "$@" env 'PS1=$ ' bash --norc --noprofile -b -i
    wait_long_for '$'
}

# Every case at one delay; runs in a subshell with a directory of its own.
at_delay() {
    local d=$1
    WORK=$WORK/$d
    mkdir -p "$WORK"
    export TMUX_TMPDIR=$WORK
    trap 'tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null' EXIT
    with_john_log
    mkdir -p "$WORK/run/nolog"
    # A leaked answer would come back at most twice the delay after the run.
    LISTEN=$(python3 -c "print(2 * $d + 1)")
    LISTEN_WORDS="python3 $(printf '%q' "$PROXY") --listen $LISTEN"

    if selected "$d" usage; then
        CASE="$d s: usage screen"
        link_run "$d" "$SESRV_Q '?'"
        heard_nothing
        expect_eq "$CASE: status" 1 "$(tmux_screen | grep -c 'STATUS 0')"
    fi

    if selected "$d" report; then
        CASE="$d s: report"
        link_run "$d" "$SESRV_Q '[R.TXT]'"
        heard_nothing
        expect_eq "$CASE: status" 1 "$(tmux_screen | grep -c 'STATUS 0')"
    fi

    if selected "$d" no_card; then
        CASE="$d s: no card"
        link_run "$d" "$SESRV_Q -F 01/01/99"
        heard_nothing
        expect_eq "$CASE: status" 1 "$(tmux_screen | grep -c 'STATUS 0')"
    fi

    if selected "$d" missing_log; then
        CASE="$d s: missing log"
        link_run "$d" "cd nolog && $SESRV_Q"
        heard_nothing
        expect_eq "$CASE: status" 1 "$(tmux_screen | grep -c 'STATUS 2')"
    fi

    if selected "$d" cards; then
        CASE="$d s: cards then Q"
        link_run "$d" "$SESRV_Q $JOHN_Q"
        wait_long_for "$PROMPT" && tmux_keys q
        heard_nothing
        expect_eq "$CASE: status" 1 "$(tmux_screen | grep -c 'STATUS 0')"
    fi

    # Its first change of modes stops a background run (tty output); fg
    # carries it on, and the change is made again.
    if selected "$d" background; then
        CASE="$d s: a background run, then fg"
        link_shell "$d"
        tmux_type "$SESRV_Q $JOHN_Q &"
        wait_long_for "Stopped"
        tmux_type "fg; $LISTEN_WORDS"
        wait_long_for "$PROMPT" && tmux_keys q
        heard_nothing
    fi
    [ "$RAN" -gt 0 ] || fail "no case $ONLY_CASE at $d s"
    finish
}

if [ "$ONLY_DELAY" != spread ]; then
    delays=(0.3 0.8 1.5)
    [ -n "$ONLY_DELAY" ] && delays=("$ONLY_DELAY")
    for d in "${delays[@]}"; do
        (at_delay "$d") > "$WORK/$d.log" 2>&1 &
    done
    for job in $(jobs -p); do
        wait "$job" || FAILED=1
    done
    for d in "${delays[@]}"; do grep -v '^no server' "$WORK/$d.log"; done
    [ -n "$ONLY_DELAY" ] && finish
fi

# An answer that comes late and slowly, a tenth of a second between its
# bytes: they are not keys either, so the first card stays up.
CASE="spread answer"
with_john_log
tmux_new_server
tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -c "$WORK/run" \
    python3 "$PROXY" --delay 1 --spread 0.1 sh -c "$SESRV_Q $JOHN_Q; echo STATUS \$?; sleep 60"
wait_long_for "$PROMPT"
sleep 2.5
expect_eq "spread answer: still the first card" 1 "$(tmux_screen | grep -c 'Login  Date   | 03/01/88')"
tmux_keys q
wait_long_for "STATUS 0"

finish
