# Helpers for the end-to-end tests: each test script sources this file and is
# run by CTest as `bash test.sh PATH-TO-SESRV`.
set -u

SESRV=$(realpath "$1")
HERE=$(cd "$(dirname "$0")" && pwd)
FAILED=0
WORK=$(mktemp -d)
# tmux leaves its sockets behind: keep them in the directory removed at the end.
export TMUX_TMPDIR="$WORK"
TMUX_RUNS=0
TMUX_SOCKET="sesrv-test-$$-0"
trap 'tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null; rm -rf "$WORK"' EXIT

# How many tenths of a second a wait for the screen, the cursor or the
# program's end tries before it fails: a failing expectation gives up within
# 2 s, so a broken run shows quickly. A slow program (under valgrind) raises it.
WAIT_TRIES=${WAIT_TRIES:-20}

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

# The screen tests' log: in the window 03/01/88-04/01/88, John's three calls
# and, between them, two other callers; the first and last records lie just
# outside the window, and a Ctrl-Z ends the log.
with_john_log() {
    with_log 'Y 880229 2300 24 - JOHN SMITH\r\n  880229 2330\r\n'\
'N 880301 0005  L * JOHN SMITH\r\n  880301 0140\r\n'\
'Y 880310 1000 24 + ALEXANDRA CONSTANTINOPOLOUS\r\n  880310 1015\r\n'\
'Y 880312 1200 96 - BOB\r\n  880312 1230\r\n'\
'Y 880315 2105 24 - JOHN SMITH\r\n  880315 2140\r\n'\
'Y 880325 1230 96 + JOHN SMITH\r\n  880325 1300\r\n'\
'Y 880401 0800 24 - JOHN SMITH\r\n  880401 0900\r\n\032'
}

# Runs sesrv in $WORK/run with no terminal; sets OUT and STATUS.
run_plain() {
    OUT=$(cd "$WORK/run" && setsid "$SESRV" "$@" </dev/null 2>&1)
    STATUS=$?
}

# The size of the panes tmux_start and tmux_shell open.
PANE_COLUMNS=80
PANE_ROWS=25

# A fresh tmux server for the next pane.
tmux_new_server() {
    tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null
    TMUX_RUNS=$((TMUX_RUNS + 1))
    TMUX_SOCKET="sesrv-test-$$-$TMUX_RUNS"
    rm -f "$WORK/status" "$WORK/pid" "$WORK/stty.before" "$WORK/stty.after"
}

# Starts sesrv in a PANE_COLUMNS x PANE_ROWS tmux pane in $WORK/run. The
# command line is given as words, quoted for the shell inside the pane. The
# program's pid goes to $WORK/pid; the modes before and after the run go to
# $WORK/stty.before and $WORK/stty.after, then its status to $WORK/status.
tmux_start() {
    tmux_start_then 'tput cnorm 2>/dev/null' "$@"
}

# Like tmux_start, but after the run the pane only prints the line
# "AFTER RUN", so what the program left behind (cursor shown or hidden,
# colours) stays to be checked.
tmux_start_bare() {
    tmux_start_then "printf 'AFTER RUN\\n'" "$@"
}

# tmux_start_then AFTER WORDS...: AFTER is a shell command run once the
# program and the second stty are done.
tmux_start_then() {
    local after=$1 cmd
    shift
    cmd=$(printf '%q ' "$SESRV" "$@")
    tmux_new_server
    # Run by bash whatever the default shell: it outlives a Ctrl-C that the
    # program itself survives, where some shells would end with the pane.
    tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -x "$PANE_COLUMNS" -y "$PANE_ROWS" -c "$WORK/run" \
        bash -c "stty -g > $WORK/stty.before; sh -c 'echo \$\$ > $WORK/pid; exec \"\$0\" \"\$@\"' $cmd; s=\$?; stty -g > $WORK/stty.after; echo \$s > $WORK/status; $after; sleep 30"
}

# Starts an interactive bash (no rc files, prompt "$ ") in a pane in
# $WORK/run, for runs that need job control; type into it with tmux_type.
tmux_shell() {
    tmux_new_server
    tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -x "$PANE_COLUMNS" -y "$PANE_ROWS" -c "$WORK/run" \
        env 'PS1=$ ' bash --norc --noprofile -i
    tmux_wait_for '$'
}

# Types TEXT and Enter into the pane.
tmux_type() {
    tmux -L "$TMUX_SOCKET" send-keys -l -- "$1"
    tmux -L "$TMUX_SOCKET" send-keys Enter
}

# The pid the program's run wrote to $WORK/pid, once it is there.
tmux_pid() {
    local i
    for i in $(seq "$WAIT_TRIES"); do
        [ -s "$WORK/pid" ] && { cat "$WORK/pid"; return 0; }
        sleep 0.1
    done
    fail "no pid written"
    return 1
}

tmux_keys() {
    tmux -L "$TMUX_SOCKET" send-keys "$@"
}

# Waits until the pane shows TEXT (up to about 2 seconds).
tmux_wait_for() {
    local i
    for i in $(seq "$WAIT_TRIES"); do
        tmux -L "$TMUX_SOCKET" capture-pane -p | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "screen never showed: $1"
    tmux_screen
    return 1
}

# Waits for the program to end; sets STATUS. The terminal may still be
# showing the last bytes it wrote: check what follows with the tmux_wait_*.
tmux_wait_exit() {
    local i
    for i in $(seq "$WAIT_TRIES"); do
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

# tmux_wait_cursor X,Y [WHAT]: waits until the cursor stands at X,Y (1-based),
# up to about 2 seconds.
tmux_wait_cursor() {
    local i at
    for i in $(seq "$WAIT_TRIES"); do
        at=$(tmux_cursor)
        [ "$at" = "$1" ] && return 0
        sleep 0.1
    done
    fail "${2:-the cursor} never at $1 (at $at)"
    return 1
}

# Whether the pane shows its cursor: 1 or 0.
tmux_cursor_shown() {
    tmux -L "$TMUX_SOCKET" display-message -p '#{cursor_flag}'
}

# The pane as cells: each row's text (trailing blanks left off), and under it
# one letter for each of the row's cells, blanks too, for its colours (PC colours):
#   .  the terminal's default colours    H  bright white on the default background
#   n  light grey on black               h  bright white on black
#   i  black on light grey               ?  anything else, or any other attribute
tmux_cells() {
    local size
    size=$(tmux -L "$TMUX_SOCKET" display-message -p '#{pane_width} #{pane_height}')
    tmux_screen -e -N | perl -CS -e '
        my ($width, $height) = split / /, shift;
        my @pc = (0, 4, 2, 6, 1, 5, 3, 7);   # PC colour of each terminal colour
        my %letter = (".:." => ".", "7:0" => "n", "15:0" => "h", "15:." => "H", "0:7" => "i");
        my ($fg, $bg, %attr) = (".", ".");
        my $rows = 0;
        while (my $line = <STDIN>) {
            chomp $line;
            my ($text, $colours) = ("", "");
            while ($line =~ /\G(?:\e\[([0-9;]*)m|(.))/gc) {
                if (!defined $1) {
                    $text .= $2;
                    $colours .= %attr ? "?" : ($letter{"$fg:$bg"} // "?");
                    next;
                }
                my @p = length $1 ? split(/;/, $1) : (0);
                while (@p) {
                    my $c = shift @p;
                    if ($c == 0) { ($fg, $bg, %attr) = (".", "."); }
                    elsif ($c >= 30 && $c <= 37) { $fg = $pc[$c - 30]; }
                    elsif ($c >= 90 && $c <= 97) { $fg = $pc[$c - 90] + 8; }
                    elsif ($c == 39) { $fg = "."; }
                    elsif ($c >= 40 && $c <= 47) { $bg = $pc[$c - 40]; }
                    elsif ($c == 49) { $bg = "."; }
                    elsif ($c == 38) { $fg = "x"; @p = (); }
                    elsif ($c == 48) { $bg = "x"; @p = (); }
                    elsif ($c >= 1 && $c <= 9) { $attr{$c} = 1; }
                    elsif ($c == 22) { delete @attr{1, 2}; }
                    elsif ($c == 25) { delete @attr{5, 6}; }
                    elsif ($c >= 23 && $c <= 29) { delete $attr{$c - 20}; }
                    else { $attr{$c} = 1; }
                }
            }
            $text =~ s/ +$//;
            $colours .= "." x ($width - length $colours) if length $colours < $width;
            print "$text\n$colours\n";
            last if ++$rows == $height;
        }
        for (; $rows < $height; ++$rows) { print "\n", "." x $width, "\n"; }
    ' "$size"
}

# The colour letters (see tmux_cells) under the first place the pane shows TEXT.
tmux_text_colours() {
    tmux_cells | perl -CSA -e '
        my $text = shift;
        my @lines = <STDIN>;
        for (my $i = 0; $i + 1 < @lines; $i += 2) {
            my $at = index($lines[$i], $text);
            if ($at >= 0) { print substr($lines[$i + 1], $at, length $text), "\n"; last; }
        }
    ' "$1"
}

# Waits until rows FIRST.. of the pane read TEXT (one line per row, trailing
# blanks not counted), up to about 2 seconds.
tmux_wait_rows() {
    local first=$1 want got i last
    want=$(printf '%s\n' "$2" | sed 's/ *$//')
    last=$(( first + $(printf '%s\n' "$2" | wc -l) - 1 ))
    for i in $(seq "$WAIT_TRIES"); do
        got=$(tmux_screen | sed -n "${first},${last}p" | sed 's/ *$//')
        [ "$got" = "$want" ] && return 0
        sleep 0.1
    done
    fail "rows $first-$last never read as expected"
    diff <(printf '%s\n' "$want") <(printf '%s\n' "$got")
    return 1
}

# tmux_wait_cells CELLS [WHAT]: waits until tmux_cells gives exactly CELLS,
# up to about 2 seconds; WHAT names the screen in the failure.
tmux_wait_cells() {
    local got i
    for i in $(seq "$WAIT_TRIES"); do
        got=$(tmux_cells)
        [ "$got" = "$1" ] && return 0
        sleep 0.1
    done
    fail "${2:-the screen} never matched"
    diff <(printf '%s\n' "$1") <(printf '%s\n' "$got") | head -40
    return 1
}

# CELLS (see tmux_cells) of a full pane as they read once the terminal has
# scrolled up one row: the top row gone, a blank row in the terminal's own
# colours at the bottom (where the hand-back puts the shell's prompt).
scrolled_one_row() {
    printf '%s\n\n%s' "$(sed 1,2d <<<"$1")" "$(printf '%*s' "$PANE_COLUMNS" '' | tr ' ' .)"
}

finish() {
    if [ "$FAILED" -ne 0 ]; then
        exit 1
    fi
    exit 0
}
