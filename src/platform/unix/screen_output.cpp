// Unix screen output: display memory sent as escape sequences (only the cells
// that changed, in one write), the terminal taken over and handed back, or a
// plain text stream when standard output takes no escapes.
//
// ---- Escape sequences ---- ---- Sending cells ---- ---- The plain stream ----
#include "terminal.h"

#include <csignal>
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

void AppendGlyph(uint8_t c)
{
    char utf8[3];
    AppendOut(utf8, AppendGlyphUtf8(c, utf8));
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
}

// ---- Sending cells ----

namespace {

// The colours a cell goes out in. When the whole screen is ours the start-up
// colours are the PC's light grey on black and every cell is painted, so no
// cell shows the terminal's own background beside one painted black, on dark
// and light themes alike. Lines written into the user's scrolling terminal
// (usage, notice) keep the terminal's colours for the PC's normal ones.
CellColours ShownAs(const CellColours& c)
{
    CellColours out = c;
    if (Marks.FullScreen) {
        if (out.Foreground == kDefaultColour) out.Foreground = 7;
        if (out.Background == kDefaultColour) out.Background = 0;
    } else if (out.Foreground == 7 && out.Background == 0 && !out.Blink) {
        out.Foreground = out.Background = kDefaultColour;
    }
    return out;
}

bool Visible(const Cell& cell)
{
    return cell.Char != ' ' || ShownAs(cell.Colours).Background != kDefaultColour;
}

int ShownRows() { return KnownTerminal.Rows < kScreenRows ? KnownTerminal.Rows : kScreenRows; }

int ShownColumns() { return KnownTerminal.Columns < kScreenColumns ? KnownTerminal.Columns : kScreenColumns; }

// The start of the row below the lowest row that shows our output (and
// below the user's own lines); at the terminal's bottom an index makes it. The prompt that follows
// gets a row of its own, in the terminal's own colours.
void UpdateHandBack()
{
    int lowest = 0;
    for (int y = ShownRows(); y > 0 && lowest == 0; --y)
        for (int x = 0; x < ShownColumns(); ++x)
            if (KnownTerminal.Known[y - 1][x] && Visible(KnownTerminal.Shown[y - 1][x])) {
                lowest = y;
                break;
            }
    int    next = 1 - Output.HandBackIndex;
    char*  text = Output.HandBack[next];
    size_t length = 0;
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
    if (lowest > 0 && !KnownTerminal.ShellHasCursor) {
        int row = lowest + 1 > KnownTerminal.FreeRow ? lowest + 1 : KnownTerminal.FreeRow;
        put("\x1b[");
        put_number(row <= KnownTerminal.Rows ? row : KnownTerminal.Rows);
        put(";1H");
        if (row > KnownTerminal.Rows) put(kIndex);  // a fresh row at the bottom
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

// The first full screen: the user's lines go up into the scrollback, then
// every cell is painted.
void AppendTakeOver()
{
    KnownTerminal.Painted = true;
    KnownTerminal.AnchorPending = false;
    AppendOut(kOwnColours, 4);
    AppendCursorTo(1, KnownTerminal.Rows);
    for (int i = 0; i < KnownTerminal.ContentRows; ++i) AppendOut(kIndex, 2);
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

void HandleRedraw()
{
    RedrawRequested = 0;
    bool resumed = Resumed != 0;
    Resumed = 0;
    ReenterTerminal();
    if (Marks.FullScreen && KnownTerminal.Painted) {
        ForgetGlass();
        return;
    }
    // No full screen: after a stop what we wrote lies under the shell's own
    // lines and nothing is painted over them; after a resize only the cells
    // we wrote are painted again.
    if (resumed) {
        KnownTerminal.ShellHasCursor = true;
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

void SendChanges()
{
    if (RedrawRequested) HandleRedraw();
    Output.Length = 0;
    const bool full_screen = Marks.FullScreen;
    if (full_screen && !KnownTerminal.Painted) AppendTakeOver();
    if (full_screen) AppendOut("\x1b[?25l", 6);  // no cursor flicker while cells change
    size_t empty = Output.Length;
    for (int y = 0; y < ShownRows(); ++y) {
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
            if (KnownTerminal.ShownX != x + 1 || KnownTerminal.ShownY != y + 1) AppendCursorTo(x + 1, y + 1);
            CellColours colours = ShownAs(cell.Colours);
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
    if (full_screen) {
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
    SendOutput();
    UpdateHandBack();
}

void WriteHandBack()
{
    int    index = Output.HandBackIndex;
    size_t length = static_cast<size_t>(Output.HandBackLength[index]);
    if (length == 0) return;
    Output.HandBackLength[index] = 0;  // once: a second line feed would scroll again
    ssize_t ignored = write(STDOUT_FILENO, Output.HandBack[index], length);
    (void)ignored;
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
    AppendAnchor();
    // The whole screen scrolling in the user's terminal scrolls all of it,
    // so its top line goes into the scrollback and none is lost.
    int glass_bottom = bottom;
    if (!Marks.FullScreen && top == 1 && bottom == kScreenRows) glass_bottom = KnownTerminal.Rows;
    if (glass_bottom > KnownTerminal.Rows) glass_bottom = KnownTerminal.Rows;
    if (top < glass_bottom) {
        bool whole = top == 1 && glass_bottom == KnownTerminal.Rows;
        if (!whole) {
            AppendOut("\x1b[", 2);
            AppendNumber(top);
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
        int last = glass_bottom < kScreenRows ? glass_bottom : kScreenRows;
        for (int y = top; y < last; ++y)
            for (int x = 0; x < kScreenColumns; ++x) {
                KnownTerminal.Shown[y - 1][x] = KnownTerminal.Shown[y][x];
                KnownTerminal.Known[y - 1][x] = KnownTerminal.Known[y][x];
            }
        KnownTerminal.ShownX = KnownTerminal.ShownY = 0;
    }
    SendOutput();
    // The glass's last row of the region now shows what it did not before;
    // a region wholly below the terminal leaves the glass alone.
    int last = bottom < KnownTerminal.Rows ? bottom : KnownTerminal.Rows;
    if (top <= KnownTerminal.Rows && last >= 1 && last <= kScreenRows)
        for (int x = 0; x < kScreenColumns; ++x) KnownTerminal.Known[last - 1][x] = false;
    UpdateHandBack();
}

// ---- The plain stream ----

void SendStreamBytes(const char* bytes, size_t count) { CheckedWrite(bytes, count); }
