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

namespace {

// Big enough for a whole screen of changes, so a flush is one write.
char   Out[1 << 17];
size_t OutLength = 0;
char   Stream[4096];
size_t StreamLength = 0;
// Two hand-back texts, so a signal handler always finds a whole one.
char                  HandBack[2][40];
volatile sig_atomic_t HandBackLength[2] = { 0, 0 };
volatile sig_atomic_t HandBackIndex = 0;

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
    if (OutLength + count > sizeof Out) SendOutput();
    std::memcpy(Out + OutLength, bytes, count);
    OutLength += count;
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
    size_t length = OutLength;
    OutLength = 0;
    CheckedWrite(Out, length);
}

void ResetScreenOutput()
{
    OutLength = 0;
    StreamLength = 0;
    HandBackLength[0] = 0;
    HandBackLength[1] = 0;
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

int ShownRows() { return Glass.Rows < kScreenRows ? Glass.Rows : kScreenRows; }

int ShownColumns() { return Glass.Columns < kScreenColumns ? Glass.Columns : kScreenColumns; }

// The start of the row below the lowest row that shows our output (and
// below the user's own lines); at the terminal's bottom an index makes it. The prompt that follows
// gets a row of its own, in the terminal's own colours.
void UpdateHandBack()
{
    int lowest = 0;
    for (int y = ShownRows(); y > 0 && lowest == 0; --y)
        for (int x = 0; x < ShownColumns(); ++x)
            if (Glass.Known[y - 1][x] && Visible(Glass.Shown[y - 1][x])) {
                lowest = y;
                break;
            }
    int    next = 1 - HandBackIndex;
    char*  text = HandBack[next];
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
    if (lowest > 0 && !Glass.ShellHasCursor) {
        int row = lowest + 1 > Glass.FreeRow ? lowest + 1 : Glass.FreeRow;
        put("\x1b[");
        put_number(row <= Glass.Rows ? row : Glass.Rows);
        put(";1H");
        if (row > Glass.Rows) put(kIndex);  // a fresh row at the bottom
    }
    HandBackLength[next] = static_cast<sig_atomic_t>(length);
    HandBackIndex = next;
}

// Before the first output the terminal is brought to where the model's
// start cursor stands; nothing goes out for a run that shows nothing.
void AppendAnchor()
{
    if (!Glass.AnchorPending) return;
    Glass.AnchorPending = false;
    if (Glass.AnchorToBottom) AppendCursorTo(1, Glass.Rows);
    for (int i = 0; i < Glass.AnchorFeeds; ++i) AppendOut(kIndex, 2);
    Glass.ContentRows -= Glass.AnchorFeeds;  // those went up into the scrollback
    if (Glass.ContentRows < 0) Glass.ContentRows = 0;
}

// The first full screen: the user's lines go up into the scrollback, then
// every cell is painted.
void AppendTakeOver()
{
    Glass.Painted = true;
    Glass.AnchorPending = false;
    AppendOut(kOwnColours, 4);
    AppendCursorTo(1, Glass.Rows);
    for (int i = 0; i < Glass.ContentRows; ++i) AppendOut(kIndex, 2);
    Glass.ContentRows = 0;
    ForgetGlass();
}

// Right of column 80 and below row 25 the terminal shows nothing of ours.
void AppendClearOutside()
{
    AppendOut(kOwnColours, 4);
    if (Glass.Columns > kScreenColumns)
        for (int y = 1; y <= ShownRows(); ++y) {
            AppendCursorTo(kScreenColumns + 1, y);
            AppendOut("\x1b[K", 3);
        }
    if (Glass.Rows > kScreenRows) {
        AppendCursorTo(1, kScreenRows + 1);
        AppendOut("\x1b[J", 3);
    }
    Glass.ShownX = Glass.ShownY = 0;
    Glass.ShownColoursKnown = false;
}

void HandleRedraw()
{
    RedrawRequested = 0;
    bool resumed = Resumed != 0;
    Resumed = 0;
    ReenterTerminal();
    if (Marks.FullScreen && Glass.Painted) {
        ForgetGlass();
        return;
    }
    // No full screen: after a stop what we wrote lies under the shell's own
    // lines and nothing is painted over them; after a resize only the cells
    // we wrote are painted again.
    if (resumed) {
        Glass.ShellHasCursor = true;
    } else {
        for (int y = 0; y < kScreenRows; ++y) {
            Glass.Stale[y] = true;
            for (int x = 0; x < kScreenColumns; ++x) Glass.Known[y][x] = false;
        }
    }
    Glass.ShownX = Glass.ShownY = 0;
    Glass.ShownColoursKnown = false;
}

}  // namespace

void ForgetGlass()
{
    for (int y = 0; y < kScreenRows; ++y) {
        Glass.Stale[y] = true;
        for (int x = 0; x < kScreenColumns; ++x) Glass.Known[y][x] = false;
    }
    Glass.PaintAll = true;
    Glass.ShownX = Glass.ShownY = 0;
    Glass.ShownColoursKnown = false;
}

void SendChanges()
{
    if (RedrawRequested) HandleRedraw();
    OutLength = 0;
    const bool full_screen = Marks.FullScreen;
    if (full_screen && !Glass.Painted) AppendTakeOver();
    if (full_screen) AppendOut("\x1b[?25l", 6);  // no cursor flicker while cells change
    size_t empty = OutLength;
    for (int y = 0; y < ShownRows(); ++y) {
        // Only rows written since the last send can differ from the glass.
        if (!Marks.RowChanged[y] && !Glass.Stale[y]) continue;
        Glass.Stale[y] = false;
        for (int x = 0; x < ShownColumns(); ++x) {
            const Cell& cell = Screen[y][x];
            Cell&       shown = Glass.Shown[y][x];
            if (!Marks.Drawn[y][x] && !(full_screen && Glass.PaintAll)) continue;
            if (Glass.Known[y][x] && shown.Char == cell.Char && SameColours(shown.Colours, cell.Colours))
                continue;
            AppendAnchor();
            Glass.ShellHasCursor = false;
            if (Glass.ShownX != x + 1 || Glass.ShownY != y + 1) AppendCursorTo(x + 1, y + 1);
            CellColours colours = ShownAs(cell.Colours);
            if (!Glass.ShownColoursKnown || !SameColours(Glass.ShownColours, colours)) {
                AppendColours(colours);
                Glass.ShownColours = colours;
                Glass.ShownColoursKnown = true;
            }
            AppendGlyph(cell.Char);
            shown = cell;
            Glass.Known[y][x] = true;
            Glass.ShownX = x + 2;
            Glass.ShownY = y + 1;
            if (Glass.ShownX > Glass.Columns) Glass.ShownX = 0;  // pending wrap: position unsure
        }
    }
    if (full_screen && Glass.PaintAll) {
        AppendClearOutside();
        Glass.PaintAll = false;
    }
    if (full_screen) {
        // The cursor waits where the model's stands, inside what the terminal shows.
        int cx = Console.CursorX < Glass.Columns ? Console.CursorX : Glass.Columns;
        int cy = Console.CursorY < Glass.Rows ? Console.CursorY : Glass.Rows;
        if (OutLength == empty && cx == Glass.ShownX && cy == Glass.ShownY) {
            OutLength = 0;
            return;
        }
        if (cx != Glass.ShownX || cy != Glass.ShownY) AppendCursorTo(cx, cy);
        Glass.ShownX = cx;
        Glass.ShownY = cy;
        AppendOut("\x1b[?25h", 6);
    }
    // Lines in the user's terminal need no cursor of ours: the hand-back
    // places it at the end.
    SendOutput();
    UpdateHandBack();
}

void WriteHandBack()
{
    int    index = HandBackIndex;
    size_t length = static_cast<size_t>(HandBackLength[index]);
    if (length == 0) return;
    HandBackLength[index] = 0;  // once: a second line feed would scroll again
    ssize_t ignored = write(STDOUT_FILENO, HandBack[index], length);
    (void)ignored;
}

size_t HandBackBytes(const char** bytes)
{
    int index = HandBackIndex;
    *bytes = HandBack[index];
    return static_cast<size_t>(HandBackLength[index]);
}

void SendBell() { CheckedWrite("\a", 1); }

void SendScrollUp(int top, int bottom)
{
    OutLength = 0;
    AppendAnchor();
    // The whole screen scrolling in the user's terminal scrolls all of it,
    // so its top line goes into the scrollback and none is lost.
    int glass_bottom = bottom;
    if (!Marks.FullScreen && top == 1 && bottom == kScreenRows) glass_bottom = Glass.Rows;
    if (glass_bottom > Glass.Rows) glass_bottom = Glass.Rows;
    if (top < glass_bottom) {
        bool whole = top == 1 && glass_bottom == Glass.Rows;
        if (!whole) {
            AppendOut("\x1b[", 2);
            AppendNumber(top);
            AppendOut(";", 1);
            AppendNumber(glass_bottom);
            AppendOut("r", 1);
        }
        // The new row is blank in the terminal's colours until it is painted.
        AppendOut(kOwnColours, 4);
        Glass.ShownColoursKnown = false;
        AppendCursorTo(1, glass_bottom);
        AppendOut(kIndex, 2);
        if (!whole) AppendOut("\x1b[r", 3);  // margins off sends the cursor home
        int last = glass_bottom < kScreenRows ? glass_bottom : kScreenRows;
        for (int y = top; y < last; ++y)
            for (int x = 0; x < kScreenColumns; ++x) {
                Glass.Shown[y - 1][x] = Glass.Shown[y][x];
                Glass.Known[y - 1][x] = Glass.Known[y][x];
            }
        Glass.ShownX = Glass.ShownY = 0;
    }
    SendOutput();
    // The glass's last row of the region now shows what it did not before;
    // a region wholly below the terminal leaves the glass alone.
    int last = bottom < Glass.Rows ? bottom : Glass.Rows;
    if (top <= Glass.Rows && last >= 1 && last <= kScreenRows)
        for (int x = 0; x < kScreenColumns; ++x) Glass.Known[last - 1][x] = false;
    UpdateHandBack();
}

// ---- The plain stream ----

void SendStreamByte(uint8_t c)
{
    if (StreamLength + 3 > sizeof Stream) SendStream();
    if (c == '\n') {
        Stream[StreamLength++] = '\n';
        SendStream();  // whole lines go out as they are ended
    } else StreamLength += AppendGlyphUtf8(c, Stream + StreamLength);
}

void SendStream()
{
    size_t length = StreamLength;
    StreamLength = 0;
    CheckedWrite(Stream, length);
}
