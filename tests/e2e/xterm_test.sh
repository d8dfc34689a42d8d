# A real 8-bit terminal: xterm without UTF-8 under a virtual X server, where
# bytes 0x80-0x9F are controls. Where the locale is not UTF-8 the frame must
# come out whole, drawn with the terminal's line-drawing set, and a name that
# holds a line glyph and "2J" must not erase it. Checked on a screenshot:
# the frame's top and bottom rows hold an unbroken line, no other row does.
source "$(dirname "$0")/lib.sh"

for tool in Xvfb xterm xwd python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (Debian packages xvfb, xterm, x11-apps)"; exit 0; }
done

with_log 'Y 880315 2105 24 - J\x9aRG \xbe2J\x01\r\n  880315 2140\r\n\032'

# The X server picks a free display and says which. On a busy machine it
# can take a while to come up, and a display it said may not take clients at
# once: this waits for what the run needs (the display answering, xterm's
# window), not for the program, and starts xterm again should it have ended
# before the program ran.
Xvfb -displayfd 3 -screen 0 640x400x24 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
XVFB=$!
XTERM=
trap '[ -n "$XTERM" ] && kill "$XTERM" 2>/dev/null; kill "$XVFB" 2>/dev/null; rm -rf "$WORK"' EXIT
until grep -q '^[0-9][0-9]*$' "$WORK/display" 2>/dev/null && DISPLAY=":$(cat "$WORK/display")" xwd -root -silent >/dev/null 2>&1; do
    kill -0 "$XVFB" 2>/dev/null || { fail "the X server ended before it took clients"; finish; }
    sleep 0.1
done
export DISPLAY=":$(cat "$WORK/display")"

start_xterm() {
    (cd "$WORK/run" && LANG=C LC_ALL=C exec xterm +u8 -fn fixed -b 0 -geometry 80x25+0+0 -bg black -fg grey \
        -T sesrv-8bit -e sh -c "echo ran > '$WORK/ran'; \"\$0\"" "$SESRV" >"$WORK/xterm.log" 2>&1) &
    XTERM=$!
}
start_xterm

WANT="0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0"
got=none
for i in $(seq 300); do
    if xwd -silent -name sesrv-8bit > "$WORK/shot.xwd" 2>/dev/null; then
        got=$(python3 "$HERE/xwd_lines.py" "$WORK/shot.xwd" 80 25 3 78)
        [ "$got" = "$WANT" ] && break
    elif ! kill -0 "$XTERM" 2>/dev/null && [ ! -e "$WORK/ran" ]; then
        start_xterm
    fi
    sleep 0.1
done
expect_eq "8-bit xterm: unbroken lines on the frame's rows only" "$WANT" "$got"
if [ "$got" = none ]; then
    kill -0 "$XVFB" 2>/dev/null || echo "the X server ($DISPLAY) has ended"
    kill -0 "$XTERM" 2>/dev/null || echo "xterm has ended: $(cat "$WORK/xterm.log")"
fi

finish
