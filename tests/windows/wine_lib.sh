# Helpers for the tests of sesrv.exe under Wine, each run by CTest as
#   bash test.sh PATH-TO-SESRV.EXE PATH-TO-LINUX-SESRV WINE-PREFIX
# The Windows program runs beside the Linux build on the same input, and
# the two must give the same bytes, statuses and screens. Sourced first; it
# sources the end-to-end helpers with SESRV set to the Windows program.
WINDOWS_EXE=$(realpath "$1")
LINUX_SESRV=$(realpath "$2" 2>/dev/null || echo "$2")
WINE_PREFIX=$3
WINE_RUN="$(cd "$(dirname "$0")" && pwd)/wine_run.sh"

# CTest's SKIP_RETURN_CODE.
skip() {
    echo "SKIPPED: $*"
    exit 77
}

[ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null || command -v wine >/dev/null ||
    skip "Wine is not installed (tools/test.sh installs it)"
[ -x "$LINUX_SESRV" ] ||
    skip "no Linux build at $LINUX_SESRV to compare with (cmake --build --preset release)"
[ -d "$WINE_PREFIX/drive_c" ] || skip "no Wine prefix at $WINE_PREFIX (made by the windows.wine_prefix test)"

# Wine takes a second or more to start a program: the waits give up later.
WAIT_TRIES=${WAIT_TRIES:-100}
source "$(dirname "$0")/../e2e/lib.sh" "$WINDOWS_EXE"
E2E=$HERE/../e2e
ROOT=$HERE/../..

# The Windows program as one command, for the helpers that run $SESRV.
cat > "$WORK/sesrv-wine" <<EOF
#!/usr/bin/env bash
exec bash "$WINE_RUN" "$WINE_PREFIX" "$WINDOWS_EXE" "\$@"
EOF
chmod +x "$WORK/sesrv-wine"
WINDOWS_SESRV=$WORK/sesrv-wine
SESRV=$WINDOWS_SESRV

# Which build the helpers run next.
use_windows() { SESRV=$WINDOWS_SESRV; }
use_linux() { SESRV=$LINUX_SESRV; }

# The pane as cells: each row's text, then one pair of hexadecimal digits for
# each cell, its PC colours: background, foreground. The terminal's default
# colours count as the console's light grey on black, the colours a Windows
# console starts with, and blink as the bright background it is on a
# console. Blanks in those colours at the end of a row are left off: Wine's
# terminal output does not paint them.
pane_pc_cells() {
    tmux_screen -e -N | perl -CS -e '
        my @pc = (0, 4, 2, 6, 1, 5, 3, 7);
        my ($fg, $bg, $blink) = (7, 0, 0);
        my $rows = 0;
        while (my $line = <STDIN>) {
            chomp $line;
            my (@chars, @colours);
            while ($line =~ /\G(?:\e\[([0-9;]*)m|(.))/gc) {
                if (!defined $1) {
                    push @chars, $2;
                    push @colours, sprintf("%X%X", $bg | ($blink ? 8 : 0), $fg);
                    next;
                }
                my @p = length $1 ? split(/;/, $1) : (0);
                while (@p) {
                    my $c = shift @p;
                    if ($c == 0) { ($fg, $bg, $blink) = (7, 0, 0); }
                    elsif ($c >= 30 && $c <= 37) { $fg = $pc[$c - 30]; }
                    elsif ($c >= 90 && $c <= 97) { $fg = $pc[$c - 90] + 8; }
                    elsif ($c == 39) { $fg = 7; }
                    elsif ($c >= 40 && $c <= 47) { $bg = $pc[$c - 40]; }
                    elsif ($c >= 100 && $c <= 107) { $bg = $pc[$c - 100] + 8; }
                    elsif ($c == 49) { $bg = 0; }
                    elsif ($c == 5) { $blink = 1; }
                    elsif ($c == 25) { $blink = 0; }
                    elsif ($c == 38 || $c == 48) { $fg = "x"; @p = (); }
                    else { $fg = "?"; }
                }
            }
            while (@chars && $chars[-1] eq " " && $colours[-1] eq "07") { pop @chars; pop @colours; }
            print join("", @chars), "\n", join("", @colours), "\n";
            last if ++$rows == 25;
        }
    '
}

# Waits until the pane shows TEXT and then stays unchanged for a moment (the
# Windows console's picture comes through Wine's own terminal output, a little
# after the program wrote it); prints the cells and the cursor.
settled_screen() {
    local text=$1 last="" now i same=0
    tmux_wait_for "$text" || return 1
    for i in $(seq 60); do
        now="$(pane_pc_cells)"$'\n'"cursor $(tmux_cursor)"
        if [ "$now" = "$last" ]; then
            same=$((same + 1))
            [ "$same" -eq 2 ] && { printf '%s\n' "$now"; return 0; }
        else
            same=0
        fi
        last=$now
        sleep 0.2
    done
    printf '%s\n' "$now"
}
