# Names and fields that hold escape sequences, bell, backspace, lone line
# feeds and bytes 128-255 reach the terminal only as their glyphs, and the
# report keeps them byte for byte.
source "$(dirname "$0")/lib.sh"

# Six records; the names (columns 20-42) carry the hostile bytes, the last one
# also its speed and logoff date.
HOSTILE_LOG='Y 880315 2105 24 - \033[2J\033[1;1HCLEARED\r\n  880315 2140\r\n'
HOSTILE_LOG+='Y 880315 2106 24 - \033]0;pwned\aTITLE\r\n  880315 2141\r\n'
HOSTILE_LOG+='N 880315 2107 24 + \033]52;c;cHduZWQ=\a\r\n  880315 2142\r\n'
HOSTILE_LOG+='Y 880315 2108 24 - BEL\a BS\b\b LF\nX\r\n  880315 2143\r\n'
HOSTILE_LOG+='N 880315 2109 24 * HIGH \200\233\260\333\341\377\r\n  880315 2144\r\n'
HOSTILE_LOG+='Y 880315 2110 \033[ - FIELDS\r\n  \033]0;xx 2145\r\n'

# Report mode: every byte of the names as it stands in the log.
with_log "$HOSTILE_LOG"
run_plain '[HOSTILE.RPT]'
expect_eq "report run status" 0 "$STATUS"
printf ' Fields to Use Search Routine : \r\n From      : **/**/**\r\n To        : **/**/**\r\n User Name : *\r\n------------------------------------------\r\n' > "$WORK/expected.rpt"
printf '03/15/88[ 9:05 pm ] - 03/15/88[ 9:40 pm ] V = 2400 <YES> \033[2J\033[1;1HCLEARED\r\n' >> "$WORK/expected.rpt"
printf '03/15/88[ 9:06 pm ] - 03/15/88[ 9:41 pm ] V = 2400 <YES> \033]0;pwned\aTITLE\r\n' >> "$WORK/expected.rpt"
printf '03/15/88[ 9:07 pm ] - 03/15/88[ 9:42 pm ] I = 2400 <NO > \033]52;c;cHduZWQ=\a\r\n' >> "$WORK/expected.rpt"
printf '03/15/88[ 9:08 pm ] - 03/15/88[ 9:43 pm ] V = 2400 <YES> BEL\a BS\b\b LF\nX\r\n' >> "$WORK/expected.rpt"
printf '03/15/88[ 9:09 pm ] - 03/15/88[ 9:44 pm ] * = 2400 <NO > HIGH \200\233\260\333\341\377\r\n' >> "$WORK/expected.rpt"
printf '03/15/88[ 9:10 pm ] - 0;/xx/\033][ 9:45 pm ] V = \033[00 <YES> FIELDS\r\n' >> "$WORK/expected.rpt"
cmp "$WORK/expected.rpt" "$WORK/run/HOSTILE.RPT" || fail "report does not keep the log's bytes"

# True when FILE holds a control byte other than a line feed.
has_control_byte() {
    perl -0777 -ne 'exit(/[\x00-\x09\x0b-\x1f\x7f]/ ? 0 : 1)' "$1"
}

# Screen mode with no terminal (as from cron): plain text, glyphs only. Without
# a keyboard the first card quits.
run_plain
expect_eq "plain screen run status" 0 "$STATUS"
printf '%s' "$OUT" > "$WORK/plain.out"
has_control_byte "$WORK/plain.out" && fail "control byte in the plain screen output"
case "$OUT" in *"User's Name   | ←[2J←[1;1HCLEARED"*) ;; *) fail "plain output lacks the name's glyphs" ;; esac

# Screen mode in a terminal, every byte sesrv sends recorded on the way.
RAW="$WORK/raw.typescript"
REAL_SESRV="$SESRV"
cat > "$WORK/recorded.sh" <<EOF
#!/usr/bin/env bash
exec script -q -e -c "\$(printf '%q ' '$REAL_SESRV' "\$@")" '$RAW'
EOF
chmod +x "$WORK/recorded.sh"
SESRV="$WORK/recorded.sh"

tmux_start
# Let the pane take clipboard sequences, so one that got through would show.
tmux -L "$TMUX_SOCKET" set-option -g set-clipboard on
title_before=$(tmux -L "$TMUX_SOCKET" display-message -p '#{pane_title}')
# Row 11 holds the name, row 16 the baud rate, row 13 the logoff date.
cards=(
    "User's Name   | ←[2J←[1;1HCLEARED"
    "User's Name   | ←]0;pwned•TITLE"
    "User's Name   | ←]52;c;cHduZWQ=•"
    "User's Name   | BEL• BS◘◘ LF◙X"
    "User's Name   | HIGH Ç¢░█ß"
    "User's Name   | FIELDS"
)
frame_bottom=" ╚$(printf '═%.0s' $(seq 76))╝"
for card in "${cards[@]}"; do
    tmux_wait_for "$card" || break
    case "$(tmux_row 11)" in *"$card"*) ;; *) fail "name not on row 11: $card" ;; esac
    expect_eq "frame untouched by $card" "$frame_bottom" "$(tmux_row 22)"
    expect_eq "title row untouched by $card" "                      SESsion Record Viewer :  SESRV" "$(tmux_row 2 | sed 's/ *$//')"
    tmux_keys Space
done
tmux_wait_exit
# The last card, where it was, the shell's prompt below it.
case "$(tmux_row 16)" in *"Baud   Rate   | ←[00 "*) ;; *) fail "speed not shown as glyphs: $(tmux_row 16)" ;; esac
case "$(tmux_row 13)" in *"Logoff Date   | 0;/xx/←]"*) ;; *) fail "logoff date not shown as glyphs: $(tmux_row 13)" ;; esac
expect_eq "terminal run status" 0 "$STATUS"
expect_eq "window title unchanged" "$title_before" "$(tmux -L "$TMUX_SOCKET" display-message -p '#{pane_title}')"
expect_eq "nothing copied to the clipboard" "" "$(tmux -L "$TMUX_SOCKET" list-buffers)"

# expect_glyphs_only WHAT [LINE-ENDS]: the recorded bytes, without the
# recorder's own first and last lines: every ESC starts one of the console's
# own sequences (cursor, colours, cursor show/hide, the alternate screen,
# scroll margins, index, clearing, position query, the moves of lines in the
# user's terminal with their carriage returns), no other C0 or C1 control is
# sent (but CR LF with LINE-ENDS), and the first record's name went out as
# glyphs.
expect_glyphs_only() {
    local problem
    problem=$(perl -0777 -e '
        local $_ = <STDIN>;
        s/\A[^\n]*\n//;
        s/\nScript done on [^\n]*\n?\z//;
        my $name = "\xe2\x86\x90[2J\xe2\x86\x90[1;1HCLEARED";
        index($_, $name) >= 0 or die "first name not sent as glyphs\n";
        s/\e\[(?:\?25[lh]|\?1049[lh]|[0-9;]*[HmrJKABC]|6n)|\eD|\r(?!\r*\n)//g;
        s/\r+\n//g if $ARGV[0];   # the terminal adds a CR to each LF
        /[\x00-\x1f\x7f]/ and die sprintf("control byte 0x%02x sent at offset %d\n", ord($&), $-[0]);
        /\xc2[\x80-\x9f]/ and die "C1 control sent\n";
    ' "${2:-}" < "$RAW" 2>&1) || fail "$1: terminal bytes: $problem"
}
expect_glyphs_only "cards"

# A report whose file is a terminal shows the log's bytes as glyphs too; its
# own line ends stay line ends.
for report in /dev/tty /dev/stdout; do
    rm -f "$RAW"
    tmux_start "[$report]"
    tmux_wait_exit
    expect_eq "report to $report: status" 0 "$STATUS"
    tmux_wait_for "Sending output to FILE :  $report"
    expect_eq "report to $report: window title unchanged" "$title_before" \
        "$(tmux -L "$TMUX_SOCKET" display-message -p '#{pane_title}')"
    expect_glyphs_only "report to $report" line-ends
    grep -qF "03/15/88[ 9:10 pm ] - 0;/xx/←][ 9:45 pm ] V = ←[00 <YES> FIELDS" "$RAW" ||
        fail "report to $report: last line not shown as glyphs"
done

finish
