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

bool SameColours(const CellColours& a, const CellColours& b)
{
    return a.Foreground == b.Foreground && a.Background == b.Background && a.Blink == b.Blink;
}

bool NeedsSending(int y, int x)
{
    // A cell we never wrote keeps what the console showed before the run.
    if (!Marks.Drawn[y][x]) return false;
    const Cell& cell = Screen[y][x];
    const Cell& shown = KnownBuffer.Shown[y][x];
    return !KnownBuffer.Known[y][x] || shown.Char != cell.Char || !SameColours(shown.Colours, cell.Colours);
}

}  // namespace

// ---- Attributes ----

WORD AttributeOf(const CellColours& c)
{
    // The PC's colour numbers are the console's: foreground in the low
    // nibble, background above it, and blink the background's high bit.
    WORD fg = c.Foreground == kDefaultColour ? (KnownBuffer.StartAttributes & 0x0F) : (c.Foreground & 0x0F);
    WORD bg = c.Background == kDefaultColour ? (KnownBuffer.StartAttributes >> 4 & 0x0F)
                                             : (c.Background & 0x07);
    if (c.Blink) bg |= 0x08;
    return static_cast<WORD>(fg | bg << 4);
}

// ---- Sending cells ----

void SendChanges()
{
    CHAR_INFO run[kScreenColumns];
    for (int y = 0; y < KnownBuffer.Rows; ++y) {
        // Only rows written since the last send can differ from the buffer.
        if (!Marks.RowChanged[y]) continue;
        int x = 0;
        while (x < KnownBuffer.Columns) {
            if (!NeedsSending(y, x)) {
                ++x;
                continue;
            }
            int first = x, count = 0;
            for (; x < KnownBuffer.Columns && NeedsSending(y, x); ++x, ++count) {
                const Cell& cell = Screen[y][x];
                run[count].Char.UnicodeChar = static_cast<WCHAR>(GlyphCodePoint(cell.Char));
                run[count].Attributes = AttributeOf(cell.Colours);
            }
            CheckConsole(WinConsole.WriteCells(run, count, KnownBuffer.Left + first, KnownBuffer.Top + y));
            for (int k = first; k < x; ++k) {
                KnownBuffer.Shown[y][k] = Screen[y][k];
                KnownBuffer.Known[y][k] = true;
            }
        }
    }
    int cx = Console.CursorX < KnownBuffer.Columns ? Console.CursorX : KnownBuffer.Columns;
    int cy = Console.CursorY < KnownBuffer.Rows ? Console.CursorY : KnownBuffer.Rows;
    if (cx == KnownBuffer.ShownX && cy == KnownBuffer.ShownY) return;
    CheckConsole(WinConsole.SetCursor(KnownBuffer.Left + cx - 1, KnownBuffer.Top + cy - 1));
    KnownBuffer.ShownX = cx;
    KnownBuffer.ShownY = cy;
}

void SendBell() { CheckConsole(WinConsole.Bell()); }

void SendScrollUp(int top, int bottom)
{
    if (bottom > KnownBuffer.Rows) bottom = KnownBuffer.Rows;
    if (top < bottom) {
        // The freed row is blank in the colours of the model's new row.
        WORD fill = AttributeOf(Screen[bottom - 1][0].Colours);
        CheckConsole(WinConsole.ScrollUp(KnownBuffer.Left, KnownBuffer.Left + KnownBuffer.Columns - 1,
                                         KnownBuffer.Top + top - 1, KnownBuffer.Top + bottom - 1, fill));
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < kScreenColumns; ++x) {
                KnownBuffer.Shown[y - 1][x] = KnownBuffer.Shown[y][x];
                KnownBuffer.Known[y - 1][x] = KnownBuffer.Known[y][x];
            }
    }
    if (bottom >= 1 && bottom <= kScreenRows)
        for (int x = 0; x < kScreenColumns; ++x) KnownBuffer.Known[bottom - 1][x] = false;
}

// The console's cursor is put with every run of cells already.
void SendWrittenCells() { SendChanges(); }

// A report on the console is written at the console's cursor, which stands
// where the model's does.
void HandOverDevice() { SendChanges(); }

// ---- The plain stream ----

void SendStreamBytes(const char* bytes, size_t count) { CheckConsole(WinConsole.WriteStream(bytes, count)); }
