// Unix screen output: display memory sent as escape sequences (only the cells
// that changed, in one write), the terminal taken over and handed back, or a
// plain text stream when standard output takes no escapes.
//
// ---- Escape sequences ---- ---- Sending cells ---- ---- The plain stream ----
#include "terminal.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include "console/cp437.h"
#include "console/device.h"

ScreenOutputState Output;

namespace {

void AppendNumber(int n)
{
    char digits[12];
    int  length = 0;
    do digits[length++] = static_cast<char>('0' + n % 10);
    while ((n /= 10) > 0);
    while (length > 0) AppendOut(&digits[--length], 1);
}

// Colours back to the terminal's own, and index: the cursor one row down,
// scrolling (into the scrollback at the top) when it stands on the bottom row.
const char kOwnColours[] = "\x1b[0m";
const char kIndex[] = "\x1b"
                      "D";

// PC colours run blue-green-cyan-red; the terminal's run red-green-yellow-blue.
const int kAnsiFromPc[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };

void AppendColours(const CellColours& c)
{
    AppendOut("\x1b[0", 3);
    if (c.Foreground != kDefaultColour) {
        AppendOut(c.Foreground >= 8 ? ";9" : ";3", 2);
        AppendNumber(kAnsiFromPc[c.Foreground & 7]);
    }
    if (c.Background != kDefaultColour) {
        AppendOut(";4", 2);
        AppendNumber(kAnsiFromPc[c.Background & 7]);
    }
    if (c.Blink) AppendOut(";5", 2);
    AppendOut("m", 1);
}

// Where the terminal takes no UTF-8, a glyph goes out as the locale's
// character set has it (never a byte from 0x80 to 0x9F, a control to an
// 8-bit terminal); lines and corners it lacks come from the terminal's
// line-drawing set, every other glyph it lacks is its ASCII look-alike.
void AppendGlyph(uint8_t c)
{
    if (KnownTerminal.Utf8) {
        char utf8[3];
        AppendOut(utf8, AppendGlyphUtf8(c, utf8));
        return;
    }
    char       bytes[3];
    size_t     length = AppendLocaleGlyph(c, bytes);
    const char drawn = length == 0 ? DecGraphicsFor(c) : 0;
    if ((drawn != 0) != KnownTerminal.LineDrawing) {
        AppendOut(drawn != 0 ? "\x1b(0" : "\x1b(B", 3);
        KnownTerminal.LineDrawing = drawn != 0;
    }
    if (length == 0) {
        bytes[0] = drawn != 0 ? drawn : AsciiLookAlike(c);
        length = 1;
    }
    AppendOut(bytes, length);
}

// Each send leaves the terminal in its own character set.
void AppendEndOfLineDrawing()
{
    if (!KnownTerminal.LineDrawing) return;
    AppendOut("\x1b(B", 3);
    KnownTerminal.LineDrawing = false;
}

bool SameColours(const CellColours& a, const CellColours& b)
{
    return a.Foreground == b.Foreground && a.Background == b.Background && a.Blink == b.Blink;
}

}  // namespace

// ---- Escape sequences ----

void AppendOut(const char* bytes, size_t count)
{
    if (Output.Length + count > sizeof Output.Bytes) SendOutput();
    std::memcpy(Output.Bytes + Output.Length, bytes, count);
    Output.Length += count;
}

void AppendCursorTo(int x, int y)
{
    AppendOut("\x1b[", 2);
    AppendNumber(y);
    AppendOut(";", 1);
    AppendNumber(x);
    AppendOut("H", 1);
}

void AppendCursorMove(int x, int y)
{
    if (KnownTerminal.LineRow == 0) {
        AppendCursorTo(x, y);
        return;
    }
    // Lines in the user's terminal: rows counted from the cursor's own line.
    if (y != KnownTerminal.ShownY) {
        AppendOut("\x1b[", 2);
        AppendNumber(y < KnownTerminal.ShownY ? KnownTerminal.ShownY - y : y - KnownTerminal.ShownY);
        AppendOut(y < KnownTerminal.ShownY ? "A" : "B", 1);
    }
    if (KnownTerminal.ShownX == 0 || x < KnownTerminal.ShownX) {
        AppendOut("\r", 1);
        KnownTerminal.ShownX = 1;
    }
    if (x > KnownTerminal.ShownX) {
        AppendOut("\x1b[", 2);
        AppendNumber(x - KnownTerminal.ShownX);
        AppendOut("C", 1);
    }
}

void SendOutput()
{
    size_t length = Output.Length;
    Output.Length = 0;
    CheckedWrite(Output.Bytes, length);
}

void ResetScreenOutput()
{
    Output.Length = 0;
    Output.HandBackLength[0] = 0;
    Output.HandBackLength[1] = 0;
    Output.OnAlternate = 0;
}

// ---- Sending cells ----

namespace {

int ShownRows() { return KnownTerminal.Rows < kScreenRows ? KnownTerminal.Rows : kScreenRows; }

// The terminal row that shows the model's row y.
int GlassRow(int y) { return Marks.FullScreen ? y : y - KnownTerminal.RowsAbove; }

bool OnGlass(int y) { return GlassRow(y) >= 1 && GlassRow(y) <= KnownTerminal.Rows; }

// Relative lines: a row this far above the cursor's line may lie above the
// terminal's top (the cursor's own row is not known), so it is left alone.
bool RowReachable(int y)
{
    int above = KnownTerminal.LineRow - y;
    int reach = KnownTerminal.LinesDown + 1 < KnownTerminal.Rows ? KnownTerminal.LinesDown + 1
                                                                 : KnownTerminal.Rows;
    return above < reach && y <= KnownTerminal.LineRow;
}

int ShownColumns() { return KnownTerminal.Columns < kScreenColumns ? KnownTerminal.Columns : kScreenColumns; }

// The live screen on the alternate screen: back to the normal one, whose
// lines above the cursor (the user's, however a resize or a stop moved
// them) go up into the scrollback, then the last screen is written there.
size_t PutLastScreen(char* text, size_t room)
{
    const bool drawing = KnownTerminal.LineDrawing;
    Output.Length = 0;
    AppendOut("\x1b[?1049l", 8);
    AppendOut(kOwnColours, 4);
    for (int i = 1; i < KnownTerminal.Rows; ++i) AppendOut(kIndex, 2);
    bool        colours_known = false;
    CellColours colours;
    for (int y = 1; y <= ShownRows(); ++y) {
        AppendCursorTo(1, y);
        for (int x = 0; x < ShownColumns(); ++x) {
            Cell        cell = KnownTerminal.Known[y - 1][x] ? KnownTerminal.Shown[y - 1][x] : Cell {};
            CellColours shown = ShownColours(cell.Colours);
            if (!colours_known || !SameColours(colours, shown)) {
                AppendColours(shown);
                colours = shown;
                colours_known = true;
            }
            AppendGlyph(cell.Char);
        }
    }
    AppendEndOfLineDrawing();
    KnownTerminal.LineDrawing = drawing;
    size_t length = Output.Length;
    Output.Length = 0;
    if (length > room) return 0;  // never: a screen is far smaller
    std::memcpy(text, Output.Bytes, length);
    return length;
}

// The start of the row below the lowest row that shows our output (and
// below the user's own lines); at the terminal's bottom an index makes it. The prompt that follows
// gets a row of its own, in the terminal's own colours.
void UpdateHandBack()
{
    int lowest = 0;
    for (int y = kScreenRows; y > 0 && lowest == 0; --y) {
        if (KnownTerminal.LineRow > 0 ? !RowReachable(y) : !OnGlass(y)) continue;
        for (int x = 0; x < ShownColumns(); ++x)
            if (KnownTerminal.Known[y - 1][x] && ShowsAsOurs(KnownTerminal.Shown[y - 1][x])) {
                lowest = y;
                break;
            }
    }
    int    next = 1 - Output.HandBackIndex;
    char*  text = Output.HandBack[next];
    size_t length = Output.OnAlternate ? PutLastScreen(text, sizeof Output.HandBack[next] - 64) : 0;
    auto   put = [&](const char* bytes) {
        while (*bytes) text[length++] = *bytes++;
    };
    auto put_number = [&](int n) {
        char digits[12];
        int  count = 0;
        do digits[count++] = static_cast<char>('0' + n % 10);
        while ((n /= 10) > 0);
        while (count > 0) text[length++] = digits[--count];
    };
    put(kOwnColours);
    if (!KnownTerminal.Utf8) put("\x1b(B");  // the terminal's own set, should a send have been cut short
    if (KnownTerminal.LineRow > 0 && lowest > 0 && !KnownTerminal.ShellHasCursor) {
        // From the cursor's line to the start of the row below our lowest,
        // or where the last line end led (an empty last line kept).
        int target = lowest + 1;
        if (!Marks.FullScreen && Marks.FlowRow > target) target = Marks.FlowRow;
        bool fresh = target > KnownTerminal.LineRow;
        if (fresh) target = KnownTerminal.LineRow;
        if (target != KnownTerminal.ShownY) {
            put("\x1b[");
            put_number(target < KnownTerminal.ShownY ? KnownTerminal.ShownY - target
                                                     : target - KnownTerminal.ShownY);
            put(target < KnownTerminal.ShownY ? "A" : "B");
        }
        put(fresh ? "\r\n" : "\r");
    } else if (lowest > 0 && !KnownTerminal.ShellHasCursor) {
        int row = lowest + 1 > KnownTerminal.FreeRow ? lowest + 1 : KnownTerminal.FreeRow;
        // Lines end where their last line end led, an empty last line kept.
        if (!Marks.FullScreen && Marks.FlowRow > row) row = Marks.FlowRow;
        row = GlassRow(row);
        put("\x1b[");
        put_number(row <= KnownTerminal.Rows ? row : KnownTerminal.Rows);
        put(";1H");
        for (int fresh = KnownTerminal.Rows; fresh < row; ++fresh) put(kIndex);  // fresh rows at the bottom
    }
    Output.HandBackLength[next] = static_cast<sig_atomic_t>(length);
    Output.HandBackIndex = next;
}

// Before the first output the terminal is brought to where the model's
// start cursor stands; nothing goes out for a run that shows nothing.
void AppendAnchor()
{
    if (!KnownTerminal.AnchorPending) return;
    KnownTerminal.AnchorPending = false;
    if (KnownTerminal.AnchorToBottom) AppendCursorTo(1, KnownTerminal.Rows);
    for (int i = 0; i < KnownTerminal.AnchorFeeds; ++i) AppendOut(kIndex, 2);
    KnownTerminal.ContentRows -= KnownTerminal.AnchorFeeds;  // those went up into the scrollback
    if (KnownTerminal.ContentRows < 0) KnownTerminal.ContentRows = 0;
}

// The first full screen: on the alternate screen where the terminal has
// one, else the user's lines go up into the scrollback; then every cell is
// painted.
void AppendTakeOver()
{
    AskWhereUserTextEnds();
    KnownTerminal.LineRow = 0;  // the whole screen is ours: every position is known
    KnownTerminal.Painted = true;
    KnownTerminal.AnchorPending = false;
    KnownTerminal.RowsAbove = 0;
    AppendOut(kOwnColours, 4);
    if (KnownTerminal.TakesAlternate) {
        AppendOut("\x1b[?1049h", 8);
        KnownTerminal.Alternate = true;
        Output.OnAlternate = 1;
    } else {
        AppendCursorTo(1, KnownTerminal.Rows);
        for (int i = 0; i < KnownTerminal.ContentRows; ++i) AppendOut(kIndex, 2);
    }
    KnownTerminal.ContentRows = 0;
    ForgetGlass();
}

// Right of column 80 and below row 25 the terminal shows nothing of ours.
void AppendClearOutside()
{
    AppendOut(kOwnColours, 4);
    if (KnownTerminal.Columns > kScreenColumns)
        for (int y = 1; y <= ShownRows(); ++y) {
            AppendCursorTo(kScreenColumns + 1, y);
            AppendOut("\x1b[K", 3);
        }
    if (KnownTerminal.Rows > kScreenRows) {
        AppendCursorTo(1, kScreenRows + 1);
        AppendOut("\x1b[J", 3);
    }
    KnownTerminal.ShownX = KnownTerminal.ShownY = 0;
    KnownTerminal.ShownColoursKnown = false;
}

// Lines in a terminal shorter than the screen go on below its last row: it
// scrolls up count rows (into the scrollback), so every line is seen and kept.
void AppendRowsUp(int count)
{
    AppendOut(kOwnColours, 4);
    KnownTerminal.ShownColoursKnown = false;
    AppendCursorTo(1, KnownTerminal.Rows);
    for (int i = 0; i < count; ++i) AppendOut(kIndex, 2);
    KnownTerminal.RowsAbove += count;
    for (int row = KnownTerminal.Rows - count + 1; row <= KnownTerminal.Rows; ++row) {
        int y = row + KnownTerminal.RowsAbove;
        if (y >= 1 && y <= kScreenRows)
            for (int x = 0; x < kScreenColumns; ++x) KnownTerminal.Known[y - 1][x] = false;
    }
    KnownTerminal.ShownX = KnownTerminal.ShownY = 0;
}

void HandleRedraw()
{
    RedrawRequested = 0;
    bool resumed = Resumed != 0;
    Resumed = 0;
    ReenterTerminal();
    if (Marks.FullScreen && KnownTerminal.Painted) {
        // Back from a stop: on the alternate screen again.
        if (KnownTerminal.Alternate && !Output.OnAlternate) KnownTerminal.Painted = false;
        ForgetGlass();
        return;
    }
    // No full screen: after a stop what we wrote lies under the shell's own
    // lines and nothing is painted over them; after a resize only the cells
    // we wrote are painted again.
    if (resumed) {
        KnownTerminal.ShellHasCursor = true;
        if (KnownTerminal.LineRow > 0) {
            // The shell's lines now stand below ours: go on from its fresh line.
            for (auto& row : KnownTerminal.Known)
                for (bool& known : row) known = false;
            KnownTerminal.ShownX = 1;
            KnownTerminal.ShownY = KnownTerminal.LineRow;
            KnownTerminal.ShownColoursKnown = false;
            return;
        }
    } else if (KnownTerminal.LineRow > 0) {
        // Lines in the user's terminal: the terminal keeps or reflows them itself.
        KnownTerminal.ShownColoursKnown = false;
        return;
    } else {
        for (int y = 0; y < kScreenRows; ++y) {
            KnownTerminal.Stale[y] = true;
            for (int x = 0; x < kScreenColumns; ++x) KnownTerminal.Known[y][x] = false;
        }
    }
    KnownTerminal.ShownX = KnownTerminal.ShownY = 0;
    KnownTerminal.ShownColoursKnown = false;
}

}  // namespace

void ForgetGlass()
{
    for (int y = 0; y < kScreenRows; ++y) {
        KnownTerminal.Stale[y] = true;
        for (int x = 0; x < kScreenColumns; ++x) KnownTerminal.Known[y][x] = false;
    }
    KnownTerminal.PaintAll = true;
    KnownTerminal.ShownX = KnownTerminal.ShownY = 0;
    KnownTerminal.ShownColoursKnown = false;
}

namespace {

// Sends the changed cells; with place_cursor the cursor then goes where the
// model's stands, and is hidden while the cells change.
void SendCells(bool place_cursor)
{
    if (RedrawRequested) HandleRedraw();
    Output.Length = 0;
    const bool full_screen = Marks.FullScreen;
    if (full_screen && !KnownTerminal.Painted) AppendTakeOver();
    if (full_screen && place_cursor) AppendOut("\x1b[?25l", 6);  // no cursor flicker while cells change
    size_t empty = Output.Length;
    for (int y = 0; y < kScreenRows; ++y) {
        // Rows above the terminal's top went into the scrollback; a full
        // screen's rows below its bottom are cut off.
        int row = GlassRow(y + 1);
        if (KnownTerminal.LineRow > 0 ? !RowReachable(y + 1)
                                      : row < 1 || (full_screen && row > KnownTerminal.Rows))
            continue;
        // Only rows written since the last send can differ from the glass.
        if (!Marks.RowChanged[y] && !KnownTerminal.Stale[y]) continue;
        KnownTerminal.Stale[y] = false;
        for (int x = 0; x < ShownColumns(); ++x) {
            const Cell& cell = Screen[y][x];
            Cell&       shown = KnownTerminal.Shown[y][x];
            if (!Marks.Drawn[y][x] && !(full_screen && KnownTerminal.PaintAll)) continue;
            if (KnownTerminal.Known[y][x] && shown.Char == cell.Char &&
                SameColours(shown.Colours, cell.Colours))
                continue;
            AppendAnchor();
            KnownTerminal.ShellHasCursor = false;
            if (KnownTerminal.LineRow > 0) {
                if (KnownTerminal.ShownX != x + 1 || KnownTerminal.ShownY != y + 1)
                    AppendCursorMove(x + 1, y + 1);
            } else {
                if (row > KnownTerminal.Rows) {
                    AppendRowsUp(row - KnownTerminal.Rows);
                    row = KnownTerminal.Rows;
                }
                if (KnownTerminal.ShownX != x + 1 || KnownTerminal.ShownY != y + 1)
                    AppendCursorTo(x + 1, row);
            }
            CellColours colours = ShownColours(cell.Colours);
            if (!KnownTerminal.ShownColoursKnown || !SameColours(KnownTerminal.ShownColours, colours)) {
                AppendColours(colours);
                KnownTerminal.ShownColours = colours;
                KnownTerminal.ShownColoursKnown = true;
            }
            AppendGlyph(cell.Char);
            shown = cell;
            KnownTerminal.Known[y][x] = true;
            KnownTerminal.ShownX = x + 2;
            KnownTerminal.ShownY = y + 1;
            if (KnownTerminal.ShownX > KnownTerminal.Columns)
                KnownTerminal.ShownX = 0;  // pending wrap: position unsure
        }
    }
    if (full_screen && KnownTerminal.PaintAll) {
        AppendClearOutside();
        KnownTerminal.PaintAll = false;
    }
    if (full_screen && place_cursor) {
        // The cursor waits where the model's stands, inside what the terminal shows.
        int cx = Console.CursorX < KnownTerminal.Columns ? Console.CursorX : KnownTerminal.Columns;
        int cy = Console.CursorY < KnownTerminal.Rows ? Console.CursorY : KnownTerminal.Rows;
        if (Output.Length == empty && cx == KnownTerminal.ShownX && cy == KnownTerminal.ShownY) {
            Output.Length = 0;
            return;
        }
        if (cx != KnownTerminal.ShownX || cy != KnownTerminal.ShownY) AppendCursorTo(cx, cy);
        KnownTerminal.ShownX = cx;
        KnownTerminal.ShownY = cy;
        AppendOut("\x1b[?25h", 6);
    }
    // Lines in the user's terminal need no cursor of ours: the hand-back
    // places it at the end.
    AppendEndOfLineDrawing();
    SendOutput();
    UpdateHandBack();
}

}  // namespace

void SendChanges() { SendCells(true); }

// The character path writes one cell at a time: it costs the glyph, and a
// cursor move only where the writes jump; a cell written as it was costs nothing.
void SendWrittenCells() { SendCells(false); }

void HandOverDevice()
{
    SendChanges();
    const char* bytes;
    size_t      count = HandBackBytes(&bytes);
    CheckedWrite(bytes, count);
    KnownTerminal.HandedOver = true;
    KnownTerminal.ShellHasCursor = true;
    UpdateHandBack();  // from now on the colours only
}

void WriteHandBack()
{
    int    index = Output.HandBackIndex;
    size_t length = static_cast<size_t>(Output.HandBackLength[index]);
    if (length == 0) return;
    Output.HandBackLength[index] = 0;  // once: a second line feed would scroll again
    Output.OnAlternate = 0;
    WriteWithin(Output.HandBack[index], length, 1000);  // a terminal that stopped reading never holds us
}

bool TakesAlternateScreen()
{
    const char* term = getenv("TERM");
    if (term == nullptr) return false;
    // GNU screen has one only with "altscreen on", and does not say so; tmux
    // gives its panes the same name and has one.
    if (strncmp(term, "screen", 6) == 0) return getenv("TMUX") != nullptr;
    for (const char* name :
         { "xterm", "tmux", "rxvt", "alacritty", "kitty", "foot", "wezterm", "vte", "konsole" })
        if (strncmp(term, name, strlen(name)) == 0) return true;
    return false;
}

void LeaveAlternateScreen()
{
    if (!Output.OnAlternate) return;
    Output.OnAlternate = 0;
    // The last screen is written into the normal screen at the end, not now.
    Output.HandBackLength[0] = 0;
    Output.HandBackLength[1] = 0;
    static const char kLeave[] = "\x1b[?1049l\x1b[0m";
    WriteWithin(kLeave, sizeof kLeave - 1, 1000);
}

size_t HandBackBytes(const char** bytes)
{
    int index = Output.HandBackIndex;
    *bytes = Output.HandBack[index];
    return static_cast<size_t>(Output.HandBackLength[index]);
}

void SendBell() { CheckedWrite("\a", 1); }

void SendScrollUp(int top, int bottom)
{
    Output.Length = 0;
    if (KnownTerminal.LineRow > 0 && !Marks.FullScreen) {
        // Lines in the user's terminal: a line end from the cursor's line
        // scrolls the terminal itself where it must, into the scrollback.
        if (top == 1 && bottom == kScreenRows) {
            if (KnownTerminal.ShownY != KnownTerminal.LineRow) AppendCursorMove(1, KnownTerminal.LineRow);
            AppendOut("\r\n", 2);
            ++KnownTerminal.LinesDown;
            KnownTerminal.ShownX = 1;
        }
        SendOutput();
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < kScreenColumns; ++x) {
                KnownTerminal.Shown[y - 1][x] = KnownTerminal.Shown[y][x];
                KnownTerminal.Known[y - 1][x] = KnownTerminal.Known[y][x] && top == 1 &&
                                                bottom == kScreenRows;
            }
        for (int x = 0; x < kScreenColumns; ++x) KnownTerminal.Known[bottom - 1][x] = false;
        UpdateHandBack();
        return;
    }
    AppendAnchor();
    // The whole screen scrolling in the user's terminal scrolls all of it,
    // so its top line goes into the scrollback and none is lost.
    const int above = Marks.FullScreen ? 0 : KnownTerminal.RowsAbove;
    int       glass_top = top - above < 1 ? 1 : top - above;
    int       glass_bottom = bottom - above;
    if (!Marks.FullScreen && top == 1 && bottom == kScreenRows) glass_bottom = KnownTerminal.Rows;
    if (glass_bottom > KnownTerminal.Rows) glass_bottom = KnownTerminal.Rows;
    if (glass_top < glass_bottom) {
        bool whole = glass_top == 1 && glass_bottom == KnownTerminal.Rows;
        if (!whole) {
            AppendOut("\x1b[", 2);
            AppendNumber(glass_top);
            AppendOut(";", 1);
            AppendNumber(glass_bottom);
            AppendOut("r", 1);
        }
        // The new row is blank in the terminal's colours until it is painted.
        AppendOut(kOwnColours, 4);
        KnownTerminal.ShownColoursKnown = false;
        AppendCursorTo(1, glass_bottom);
        AppendOut(kIndex, 2);
        if (!whole) AppendOut("\x1b[r", 3);  // margins off sends the cursor home
        int last = glass_bottom + above < kScreenRows ? glass_bottom + above : kScreenRows;
        for (int y = glass_top + above; y < last; ++y)
            for (int x = 0; x < kScreenColumns; ++x) {
                KnownTerminal.Shown[y - 1][x] = KnownTerminal.Shown[y][x];
                KnownTerminal.Known[y - 1][x] = KnownTerminal.Known[y][x];
            }
        KnownTerminal.ShownX = KnownTerminal.ShownY = 0;
    }
    SendOutput();
    // The glass's last row of the region now shows what it did not before;
    // a region wholly below the terminal leaves the glass alone.
    int last = bottom < KnownTerminal.Rows + above ? bottom : KnownTerminal.Rows + above;
    if (top <= KnownTerminal.Rows + above && last >= 1 && last <= kScreenRows)
        for (int x = 0; x < kScreenColumns; ++x) KnownTerminal.Known[last - 1][x] = false;
    UpdateHandBack();
}

// ---- The plain stream ----

void SendStreamBytes(const char* bytes, size_t count) { CheckedWrite(bytes, count); }
