// Unix screen output: display memory sent as escape sequences (only the cells
// that changed, in one write), or as a plain text stream when standard output
// is no terminal.
//
// ---- Escape sequences ---- ---- Sending cells ---- ---- The plain stream ----
#include "terminal.h"

#include <cstring>
#include "console/cp437.h"
#include "console/device.h"

namespace {

// Big enough for a whole screen of changes, so a flush is one write.
char Out[1 << 17];
size_t OutLength = 0;
char Stream[4096];
size_t StreamLength = 0;

void AppendNumber(int n)
{
    char digits[12];
    int length = 0;
    do digits[length++] = static_cast<char>('0' + n % 10);
    while ((n /= 10) > 0);
    while (length > 0) AppendOut(&digits[--length], 1);
}

// PC colours run blue-green-cyan-red; the terminal's run red-green-yellow-blue.
const int kAnsiFromPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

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
}

// ---- Sending cells ----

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
    if (RedrawRequested) {
        RedrawRequested = 0;
        ReenterTerminal();
        ForgetGlass();
    }
    OutLength = 0;
    AppendOut("\x1b[?25l", 6);   // no cursor flicker while cells change
    size_t empty = OutLength;
    int rows = Glass.Rows < kScreenRows ? Glass.Rows : kScreenRows;
    int columns = Glass.Columns < kScreenColumns ? Glass.Columns : kScreenColumns;
    for (int y = 0; y < rows; ++y) {
        // Only rows written since the last send can differ from the glass.
        if (!Marks.RowChanged[y] && !Glass.Stale[y]) continue;
        Glass.Stale[y] = false;
        for (int x = 0; x < columns; ++x) {
            const Cell& cell = Screen[y][x];
            Cell& shown = Glass.Shown[y][x];
            if (!Marks.Drawn[y][x] && !Glass.PaintAll) continue;
            if (Glass.Known[y][x] && shown.Char == cell.Char && SameColours(shown.Colours, cell.Colours))
                continue;
            if (Glass.ShownX != x + 1 || Glass.ShownY != y + 1) AppendCursorTo(x + 1, y + 1);
            if (!Glass.ShownColoursKnown || !SameColours(Glass.ShownColours, cell.Colours)) {
                AppendColours(cell.Colours);
                Glass.ShownColours = cell.Colours;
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
    SendOutput();
}

void SendBell()
{
    CheckedWrite("\a", 1);
}

void SendScrollUp(int top, int bottom)
{
    if (bottom > Glass.Rows) bottom = Glass.Rows;
    if (top < bottom) {
        OutLength = 0;
        AppendOut("\x1b[", 2);
        AppendNumber(top);
        AppendOut(";", 1);
        AppendNumber(bottom);
        AppendOut("r", 1);
        AppendCursorTo(1, bottom);
        AppendOut("\x1b" "D\x1b[r", 5);   // index at the bottom margin, then margins off
        SendOutput();
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < kScreenColumns; ++x) {
                Glass.Shown[y - 1][x] = Glass.Shown[y][x];
                Glass.Known[y - 1][x] = Glass.Known[y][x];
            }
        Glass.ShownX = Glass.ShownY = 0;  // margins off sends the cursor home
    }
    if (bottom >= 1 && bottom <= kScreenRows)
        for (int x = 0; x < kScreenColumns; ++x) Glass.Known[bottom - 1][x] = false;
}

// ---- The plain stream ----

void SendStreamByte(uint8_t c)
{
    if (StreamLength + 3 > sizeof Stream) SendStream();
    if (c == '\n') {
        Stream[StreamLength++] = '\n';
        SendStream();   // whole lines go out as they are ended
    } else
        StreamLength += AppendGlyphUtf8(c, Stream + StreamLength);
}

void SendStream()
{
    size_t length = StreamLength;
    StreamLength = 0;
    CheckedWrite(Stream, length);
}
