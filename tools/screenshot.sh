#!/usr/bin/env bash
# Takes the picture of the search screen for the README: runs sesrv on the
# sample log in an 80x25 tmux pane, captures the screen with its colours and
# draws it, cell by cell in the PC text colours, into a PNG. With --light the
# pane's own colours are black on white, as in a light terminal theme.
#
#   tools/screenshot.sh [--light] [PATH-TO-SESRV [OUTPUT.png]]
#
# Defaults: build/release/sesrv and docs/screen.png (docs/screen-light.png
# with --light). Needs the Debian packages tmux, imagemagick,
# fonts-dejavu-core and python3.
set -euo pipefail
cd "$(dirname "$0")/.."

theme=dark
if [ "${1:-}" = --light ]; then
    theme=light
    shift
fi
sesrv=$(realpath "${1:-build/release/sesrv}")
default_output=docs/screen.png
[ "$theme" = light ] && default_output=docs/screen-light.png
output=${2:-$default_output}

[ -x "$sesrv" ] || { echo "no program at $sesrv: build it first" >&2; exit 1; }
convert -version 2>/dev/null | grep -q ImageMagick ||
    { echo "ImageMagick's convert is needed (apt-get install imagemagick)" >&2; exit 1; }
font=$(fc-match -f '%{file}' 'DejaVu Sans Mono:style=Book')
case "$font" in
    *DejaVuSansMono.ttf) ;;
    *) echo "DejaVu Sans Mono is needed (apt-get install fonts-dejavu-core)" >&2; exit 1 ;;
esac

work=$(mktemp -d)
socket="sesrv-screenshot-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
cp examples/ACTIVITY.LOG "$work/"

# The March 1988 window; the first card is on the screen once the prompt shows.
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$work" "$(printf '%q ' "$sesrv" -F 03/01/88 -T 04/01/88); sleep 30"
[ "$theme" = light ] && tmux -L "$socket" set-option -g window-style 'bg=white,fg=black'
for _ in $(seq 50); do
    tmux -L "$socket" capture-pane -p | grep -q 'PRESS ANY KEY' && break
    sleep 0.1
done
tmux -L "$socket" capture-pane -p | grep -q 'PRESS ANY KEY' ||
    { echo "sesrv never showed a card" >&2; exit 1; }
# -N keeps each row's trailing blanks, which carry colours too.
tmux -L "$socket" capture-pane -p -e -N > "$work/screen.ans"
tmux -L "$socket" send-keys q

# The capture, drawn as ImageMagick vector graphics: one rectangle for each run
# of cells on one background, one text for each glyph.
python3 - "$work/screen.ans" "$font" "$theme" > "$work/screen.mvg" <<'PYTHON'
import re
import sys

capture, font, theme = sys.argv[1], sys.argv[2], sys.argv[3]
COLUMNS, ROWS = 80, 25
CELL_W, CELL_H, POINTS, BASELINE = 12, 23, 20, 18.2
MARGIN = 12
# The 16 PC text colours, in the terminal's order (red before blue).
PALETTE = ["#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
           "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff"]
# The pane's own colours: light grey on black, or black on white.
DEFAULT_FG, DEFAULT_BG = (7, 0) if theme == "dark" else (0, 15)


def cube(n):
    """A 256-colour index as #rrggbb."""
    if n < 16:
        return PALETTE[n]
    if n >= 232:
        v = 8 + 10 * (n - 232)
        return "#%02x%02x%02x" % (v, v, v)
    n -= 16
    steps = [0, 95, 135, 175, 215, 255]
    return "#%02x%02x%02x" % (steps[n // 36], steps[n // 6 % 6], steps[n % 6])


def apply_sgr(params, state):
    codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            state.update(fg=DEFAULT_FG, bg=DEFAULT_BG, bold=False, reverse=False)
        elif c == 1:
            state["bold"] = True
        elif c == 22:
            state["bold"] = False
        elif c == 7:
            state["reverse"] = True
        elif c == 27:
            state["reverse"] = False
        elif 30 <= c <= 37:
            state["fg"] = c - 30
        elif c == 39:
            state["fg"] = DEFAULT_FG
        elif 40 <= c <= 47:
            state["bg"] = c - 40
        elif c == 49:
            state["bg"] = DEFAULT_BG
        elif 90 <= c <= 97:
            state["fg"] = c - 90 + 8
        elif 100 <= c <= 107:
            state["bg"] = c - 100 + 8
        elif c in (38, 48) and i + 1 < len(codes):
            key = "fg" if c == 38 else "bg"
            if codes[i + 1] == 5 and i + 2 < len(codes):
                state[key] = cube(codes[i + 2])
                i += 2
            elif codes[i + 1] == 2 and i + 4 < len(codes):
                state[key] = "#%02x%02x%02x" % tuple(codes[i + 2:i + 5])
                i += 4
        i += 1


def colour(c):
    return c if isinstance(c, str) else PALETTE[c]


cells = [[(" ", PALETTE[DEFAULT_FG], PALETTE[DEFAULT_BG])] * COLUMNS for _ in range(ROWS)]
state = dict(fg=DEFAULT_FG, bg=DEFAULT_BG, bold=False, reverse=False)
with open(capture, encoding="utf-8") as f:
    lines = f.read().split("\n")
for y, line in enumerate(lines[:ROWS]):
    x = 0
    for token in re.split(r"(\x1b\[[0-9;]*[A-Za-z])", line):
        if token.startswith("\x1b["):
            if token.endswith("m"):
                apply_sgr(token[2:-1], state)
            continue
        for ch in token:
            if x >= COLUMNS:
                break
            fg, bg = state["fg"], state["bg"]
            if state["bold"] and isinstance(fg, int) and fg < 8:
                fg += 8
            if state["reverse"]:
                fg, bg = bg, fg
            cells[y][x] = (ch, colour(fg), colour(bg))
            x += 1

width, height = COLUMNS * CELL_W + 2 * MARGIN, ROWS * CELL_H + 2 * MARGIN
print("viewbox 0 0 %d %d" % (width, height))
print("fill %s rectangle 0,0 %d,%d" % (PALETTE[DEFAULT_BG], width - 1, height - 1))
for y, row in enumerate(cells):
    x = 0
    while x < COLUMNS:
        end = x
        while end < COLUMNS and row[end][2] == row[x][2]:
            end += 1
        if row[x][2] != PALETTE[DEFAULT_BG]:
            print("fill %s rectangle %d,%d %d,%d" % (row[x][2], MARGIN + x * CELL_W, MARGIN + y * CELL_H,
                                                   MARGIN + end * CELL_W - 1, MARGIN + (y + 1) * CELL_H - 1))
        x = end
print("font '%s' font-size %d" % (font, POINTS))
for y, row in enumerate(cells):
    for x, (ch, fg, _) in enumerate(row):
        if ch == " ":
            continue
        text = ch.replace("\\", "\\\\").replace("'", "\\'").replace("%", "%%")
        print("fill %s text %d,%.1f '%s'" % (fg, MARGIN + x * CELL_W, MARGIN + y * CELL_H + BASELINE, text))
PYTHON

mkdir -p "$(dirname "$output")"
convert "mvg:$work/screen.mvg" -strip "png:$output"
echo "wrote $output"
