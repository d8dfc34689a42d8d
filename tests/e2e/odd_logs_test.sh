# Huge and odd logs run to their end: one line of many MiB, random bytes,
# a log that is a FIFO. Each report is checked against a small independent
# reader of the log below.
source "$(dirname "$0")/lib.sh"

# The report that a plain reading of the log on standard input gives, with both dates
# open and every user selected.
expected_report() {
    perl -e '
        use strict;
        binmode STDIN; binmode STDOUT;
        local $/;
        my $log = <STDIN>;
        $log =~ s/\x1a.*//s;                       # Ctrl-Z ends the log
        sub slice { my ($t, $i, $n) = @_; $i = 1 if $i < 1;
                    return "" if $n <= 0 || $i > length $t; return substr($t, $i - 1, $n); }
        sub date_text { my $d = shift; return slice($d, 3, 2) . "/" . slice($d, 5, 2) . "/" . slice($d, 1, 2); }
        sub hour_value {
            my $s = shift;
            $s =~ s/^ +//;
            return 0 unless $s =~ /\A([+-]?)(?:([0-9]+)|\$([0-9A-Fa-f]+))\z/;
            my $v = defined $2 ? $2 + 0 : hex $3;
            return $1 eq "-" ? -$v : $v;
        }
        sub time_text {
            my $clock = slice($_[0], 1, 2) . ":" . slice($_[0], 3, 2);
            my $hour = hour_value(slice($clock, 1, 2));
            my $am_pm;
            $am_pm = " am " if $hour < 12;
            if ($hour > 12) { $hour -= 12; $am_pm = " pm "; }
            $am_pm = " pm " if $hour == 12;
            if ($hour == 0) { $hour = 12; $am_pm = " am "; }
            return sprintf("%2s", $hour) . slice($clock, 3, 3) . $am_pm;
        }
        # One line from $pos: up to the next CR, at most 80 bytes kept.
        my $pos = 0;
        sub line_here { my $e = index($log, "\r", $pos); $e = length $log if $e < 0;
                        my $n = $e - $pos; $n = 80 if $n > 80; return (substr($log, $pos, $n), $e); }
        print " Fields to Use Search Routine : \r\n From      : **/**/**\r\n To        : **/**/**\r\n";
        print " User Name : *\r\n", "-" x 42, "\r\n";
        my $kind = "";
        while ($pos < length $log) {
            my ($line, $end) = line_here();
            $pos = $end;
            if ($pos < length $log) { $pos++; $pos++ if substr($log, $pos, 1) eq "\n"; }
            next unless $line =~ /^[YN]/;
            my ($second) = line_here();
            $pos += length $second;               # its line end is left unread
            my $first = substr($line, 0, 50);
            $second = substr($second, 0, 50);
            my $key = slice($first, 3, 6);
            next unless $key ge "000000" && $key lt "999999";
            my $k = slice($first, 18, 1);
            $kind = $k eq "-" ? "V" : $k eq "+" ? "I" : $k eq "*" ? "*" : $kind;
            my $speed = slice($first, 15, 2);
            $speed = $speed eq " L" ? "LOC!" : $speed . "00";
            print date_text(slice($first, 3, 6)), "[", time_text(slice($first, 10, 4)), "] - ",
                  date_text(slice($second, 3, 6)), "[", time_text(slice($second, 10, 4)), "] ",
                  $kind, " = ", $speed, " <", (substr($first, 0, 1) eq "Y" ? "YES" : "NO "), "> ",
                  slice($first, 20, 23), "\r\n";
        }'
}

# Runs a report over the log in $WORK/run and compares it with the plain reading.
check_report() {
    local what=$1
    run_plain '[ODD.RPT]'
    expect_eq "$what: status" 0 "$STATUS"
    expected_report < "$WORK/log.copy" > "$WORK/expected.rpt"
    cmp -s "$WORK/expected.rpt" "$WORK/run/ODD.RPT" || {
        fail "$what: report differs from the plain reading"
        cmp "$WORK/expected.rpt" "$WORK/run/ODD.RPT" | head -3
    }
}

# The reader itself is checked on the sample log first.
with_log ""
cp "$HERE/../../examples/ACTIVITY.LOG" "$WORK/run/ACTIVITY.LOG"
cp "$WORK/run/ACTIVITY.LOG" "$WORK/log.copy"
check_report "sample log"
expect_eq "sample log: records" 42 "$(($(wc -l < "$WORK/run/ODD.RPT") - 5))"

# 48 MiB without a carriage return: one line, so one record with an empty
# second line; the name runs on across the line feeds.
with_log ""
yes 'Y 880315 2105 24 - JOHN SMITH' | head -c $((48 << 20)) > "$WORK/run/ACTIVITY.LOG"
cp "$WORK/run/ACTIVITY.LOG" "$WORK/log.copy"
check_report "one 48 MiB line"
expect_eq "one 48 MiB line: the record" \
    "$(printf '03/15/88[ 9:05 pm ] - //[12 am ] V = 2400 <YES> JOHN SMITH\nY 880315 210\r')" \
    "$(sed -n '6,$p' "$WORK/run/ODD.RPT")"

# A log without a single CR but with line feeds (its line ends converted) is
# still read as one line, and a note on standard error says why it gives
# nothing, once, at the end, in screen mode and report mode alike; the
# status stays 0. A log with a CR anywhere, even past its first block, is
# no such log, nor is one with neither.
lf_note="ACTIVITY.LOG has LF line ends; its records need CR LF"
lf_case() {
    local what=$1 expected=$2
    shift 2
    for mode in '[ODD.RPT]' -F; do
        (cd "$WORK/run" && setsid "$SESRV" "$mode" </dev/null >"$WORK/stdout" 2>"$WORK/stderr")
        expect_eq "$what, $mode: status" 0 "$?"
        expect_eq "$what, $mode: standard error" "$expected" "$(cat "$WORK/stderr")"
    done
}
with_log 'Y 880315 2105 24 - JOHN SMITH\n  880315 2140\nY 880316 2105 24 - JOHN SMITH\n  880316 2140\n'
lf_case "LF line ends" "$lf_note"
expect_eq "LF line ends: the one record" 1 "$(($(grep -c $'\r$' "$WORK/run/ODD.RPT") - 5))"
with_log 'Y 880315 2105 24 - JOHN SMITH\n  880315 2140\n\032\r\n'
lf_case "LF line ends, a CR past the Ctrl-Z" "$lf_note"
# A card of such a log stands once its one line has been read to the end,
# past blocks of the reader: a Q there ends the run with the note too, in
# the terminal below the screen it hands back.
with_log ""
yes 'Y 880315 2105 24 - JOHN SMITH' | head -c $((200 << 10)) > "$WORK/run/ACTIVITY.LOG"
tmux_start
tmux_wait_for "PRESS ANY KEY TO CONTINUE SEARCH"
tmux_keys q
tmux_wait_exit
expect_eq "LF line ends, Q at the card: status" 0 "$STATUS"
tmux_wait_for "$lf_note"
expect_eq "LF line ends, Q at the card: the note once" 1 "$(tmux_screen | grep -cF "$lf_note")"
with_log ""
{ yes 'Y 880315 2105 24 - JOHN SMITH' | head -c $((200 << 10)); printf '\r'; } > "$WORK/run/ACTIVITY.LOG"
lf_case "a CR past the first blocks" ""
with_log 'Y 880315 2105 24 - JOHN SMITH\r  880315 2140\r'
lf_case "CR line ends" ""
with_log 'Y 880315 2105 24 - JOHN SMITH'
lf_case "no line end" ""

# A line feed inside a name (a log with mixed line ends): on the text pages
# it is the name's glyph, never a line end, so each page is 25 lines.
with_log 'Y 880315 2105 24 - AB\nCD\r\n  880315 2140\r\n'
(cd "$WORK/run" && setsid "$SESRV" </dev/null >"$WORK/page.txt" 2>&1)
expect_eq "LF in a name: status" 0 "$?"
expect_eq "LF in a name: page lines" 25 "$(wc -l < "$WORK/page.txt")"
grep -q "User's Name   | AB◙CD " "$WORK/page.txt" || fail "LF in a name: the name row is not AB◙CD"

# Random bytes: the first Ctrl-Z among them ends the log early.
with_log ""
perl -e 'srand(1988); binmode STDOUT; print pack("C*", map { int(rand(256)) } 1 .. 65536)' > "$WORK/run/ACTIVITY.LOG"
cp "$WORK/run/ACTIVITY.LOG" "$WORK/log.copy"
check_report "random bytes"

# 16 MiB of random lines without Ctrl-Z: record-like lines with random
# fields, random junk, lines past 80 bytes, and every kind of line end, so
# lines and line ends fall across the reader's blocks.
with_log ""
perl -e '
    srand(1935); binmode STDOUT;
    my @ends = ("\r\n", "\r", "\n", "", "\r\r\n");
    my @bytes = grep { $_ != 26 } 0 .. 255;
    my $size = 0;
    while ($size < 16 << 20) {
        my $junk = pack("C*", map { $bytes[int(rand(@bytes))] } 1 .. int(rand(120)));
        my $line = rand() < 0.5
            ? sprintf("%s 88%02d%02d %02d%02d %s %s %s", (rand() < 0.5 ? "Y" : "N"), 1 + int(rand(12)), 1 + int(rand(28)),
                      int(rand(25)), int(rand(60)), (" L", "24", "96", "12")[int(rand(4))], ("-", "+", "*", "?")[int(rand(4))], $junk)
            : $junk;
        $line .= $ends[int(rand(@ends))];
        print $line;
        $size += length $line;
    }' > "$WORK/run/ACTIVITY.LOG"
cp "$WORK/run/ACTIVITY.LOG" "$WORK/log.copy"
check_report "random lines"

# A FIFO: the writer sends the random lines once more in pieces of odd sizes,
# so the reads come back short and at random places.
with_log ""
rm "$WORK/run/ACTIVITY.LOG"
mkfifo "$WORK/run/ACTIVITY.LOG"
perl -e '
    srand(7); binmode STDIN; binmode STDOUT; $| = 1;
    local $/; my $all = <STDIN>;
    for (my $at = 0; $at < length $all;) {
        my $n = 1 + int(rand(70000));
        print substr($all, $at, $n);
        $at += $n;
        select(undef, undef, undef, 0.001) if rand() < 0.05;
    }' < "$WORK/log.copy" > "$WORK/run/ACTIVITY.LOG" &
writer=$!
check_report "FIFO"
wait "$writer" || fail "FIFO: the writer failed"

finish
