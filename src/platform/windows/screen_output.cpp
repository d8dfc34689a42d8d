// Windows screen output: display memory written into the console's screen
// buffer (only the cells that changed, a row's run of them in one call), or
// a plain text stream when standard output is no console. Both output paths
// write cells this way: character output differs only in being sent after
// each character, so the console never acts on a control code or wraps or
// scrolls by its own rules.
//
// ---- Attributes ---- ---- Sending cells ---- ---- The plain stream ----
#include "win_console.h"

#include "console/cp437.h"

namespace {

char   Stream[4096];
size_t StreamLength = 0;

bool SameColours(const CellColours& a, const CellColours& b)
{
    return a.Foreground == b.Foreground && a.Background == b.Background && a.Blink == b.Blink;
}

bool NeedsSending(int y, int x)
{
    // A cell we never wrote keeps what the console showed before the run.
    if (!Marks.Drawn[y][x]) return false;
    const Cell& cell = Screen[y][x];
    const Cell& shown = Buffer.Shown[y][x];
    return !Buffer.Known[y][x] || shown.Char != cell.Char || !SameColours(shown.Colours, cell.Colours);
}

}  // namespace

// ---- Attributes ----

WORD AttributeOf(const CellColours& c)
{
    // The PC's colour numbers are the console's: foreground in the low
    // nibble, background above it, and blink the background's high bit.
    WORD fg = c.Foreground == kDefaultColour ? (Buffer.StartAttributes & 0x0F) : (c.Foreground & 0x0F);
    WORD bg = c.Background == kDefaultColour ? (Buffer.StartAttributes >> 4 & 0x0F) : (c.Background & 0x07);
    if (c.Blink) bg |= 0x08;
    return static_cast<WORD>(fg | bg << 4);
}

void ResetScreenOutput() { StreamLength = 0; }

// ---- Sending cells ----

void SendChanges()
{
    CHAR_INFO run[kScreenColumns];
    for (int y = 0; y < Buffer.Rows; ++y) {
        // Only rows written since the last send can differ from the buffer.
        if (!Marks.RowChanged[y]) continue;
        int x = 0;
        while (x < Buffer.Columns) {
            if (!NeedsSending(y, x)) {
                ++x;
                continue;
            }
            int first = x, count = 0;
            for (; x < Buffer.Columns && NeedsSending(y, x); ++x, ++count) {
                const Cell& cell = Screen[y][x];
                run[count].Char.UnicodeChar = static_cast<WCHAR>(GlyphCodePoint(cell.Char));
                run[count].Attributes = AttributeOf(cell.Colours);
            }
            CheckConsole(WinConsole.WriteCells(run, count, Buffer.Left + first, Buffer.Top + y));
            for (int k = first; k < x; ++k) {
                Buffer.Shown[y][k] = Screen[y][k];
                Buffer.Known[y][k] = true;
            }
        }
    }
    int cx = Console.CursorX < Buffer.Columns ? Console.CursorX : Buffer.Columns;
    int cy = Console.CursorY < Buffer.Rows ? Console.CursorY : Buffer.Rows;
    if (cx == Buffer.ShownX && cy == Buffer.ShownY) return;
    CheckConsole(WinConsole.SetCursor(Buffer.Left + cx - 1, Buffer.Top + cy - 1));
    Buffer.ShownX = cx;
    Buffer.ShownY = cy;
}

void SendBell() { CheckConsole(WinConsole.Bell()); }

void SendScrollUp(int top, int bottom)
{
    if (bottom > Buffer.Rows) bottom = Buffer.Rows;
    if (top < bottom) {
        // The freed row is blank in the colours of the model's new row.
        WORD fill = AttributeOf(Screen[bottom - 1][0].Colours);
        CheckConsole(WinConsole.ScrollUp(Buffer.Left, Buffer.Left + Buffer.Columns - 1, Buffer.Top + top - 1,
                                         Buffer.Top + bottom - 1, fill));
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < kScreenColumns; ++x) {
                Buffer.Shown[y - 1][x] = Buffer.Shown[y][x];
                Buffer.Known[y - 1][x] = Buffer.Known[y][x];
            }
    }
    if (bottom >= 1 && bottom <= kScreenRows)
        for (int x = 0; x < kScreenColumns; ++x) Buffer.Known[bottom - 1][x] = false;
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
    if (length != 0) CheckConsole(WinConsole.WriteStream(Stream, length));
}
