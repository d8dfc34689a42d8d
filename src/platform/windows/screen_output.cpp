// Windows screen output: display memory written into the console's screen
// buffer (only the cells that changed, a row's run of them in one call), the
// window taken over and handed back, or a plain text stream when standard
// output is no console. Both output paths write cells this way: character
// output differs only in being sent after each character, so the console
// never acts on a control code or wraps by its own rules; it scrolls by
// them only at the line feeds that move the user's lines up, before the
// first full screen and at the hand-back.
//
// ---- Attributes ---- ---- Taking the window over ---- ---- Sending cells ----
// ---- Handing back ---- ---- The plain stream ----
#include "win_console.h"

#include "console/cp437.h"

namespace {

bool NeedsSending(int y, int x)
{
    // A cell we never wrote keeps what the console showed before the run,
    // unless the full screen paints every cell.
    if (!Marks.Drawn[y][x] && !(Marks.FullScreen && KnownBuffer.PaintAll)) return false;
    const Cell& cell = Screen[y][x];
    const Cell& shown = KnownBuffer.Shown[y][x];
    return !KnownBuffer.Known[y][x] || !CellsEqual(shown, cell);
}

}  // namespace

// ---- Attributes ----

WORD AttributeOf(const CellColours& colours)
{
    // The PC's colour numbers are the console's: foreground in the low
    // nibble, background above it, and blink the background's high bit.
    const CellColours c = ShownColours(colours);
    WORD fg = c.Foreground == kDefaultColour ? (KnownBuffer.StartAttributes & 0x0F) : (c.Foreground & 0x0F);
    WORD bg = c.Background == kDefaultColour ? (KnownBuffer.StartAttributes >> 4 & 0x0F)
                                             : (c.Background & 0x07);
    if (c.Blink) bg |= 0x08;
    return static_cast<WORD>(fg | bg << 4);
}

// ---- Taking the window over ----

namespace {

CONSOLE_SCREEN_BUFFER_INFO ReadConsoleInfo()
{
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    CheckConsole(WinConsole.ReadInfo(&info));
    return info;
}

// Every cell is sent again, and what the window shows around display
// memory is cleared.
void ForgetBuffer()
{
    for (auto& row : KnownBuffer.Known)
        for (bool& known : row) known = false;
    KnownBuffer.PaintAll = true;
    KnownBuffer.ShownX = KnownBuffer.ShownY = 0;
}

// The first full screen: the user's lines go up into the buffer above the
// window, as a terminal's go into its scrollback, and display memory moves
// to the window's top left.
void TakeOverWindow()
{
    KnownBuffer.Painted = true;
    CONSOLE_SCREEN_BUFFER_INFO info = ReadConsoleInfo();
    const int                  feeds = KnownBuffer.Top + KnownBuffer.FreeRow - 1 - info.srWindow.Top;
    if (feeds > 0) {
        CheckConsole(WinConsole.SetCursor(info.srWindow.Left, info.srWindow.Bottom));
        CheckConsole(WinConsole.LineFeeds(feeds));
        info = ReadConsoleInfo();
    }
    FitDisplayMemory(info, info.srWindow.Left, info.srWindow.Top);
    KnownBuffer.FreeRow = 1;
    ForgetBuffer();
}

// Right of column 80 and below row 25 the window shows nothing of ours, in
// the console's own colours.
void ClearOutside()
{
    const int right = KnownBuffer.Left + KnownBuffer.Columns;
    if (right < KnownBuffer.Width)
        for (int y = 0; y < KnownBuffer.Rows; ++y)
            CheckConsole(WinConsole.Fill(right, KnownBuffer.Top + y, KnownBuffer.Width - right,
                                         KnownBuffer.StartAttributes));
    const int below = KnownBuffer.Top + KnownBuffer.Rows;
    if (below <= KnownBuffer.WindowBottom)
        CheckConsole(WinConsole.Fill(0, below, KnownBuffer.Width * (KnownBuffer.WindowBottom - below + 1),
                                     KnownBuffer.StartAttributes));
}

}  // namespace

void RepaintAfterResize()
{
    // Lines in the user's console are the console's to move as it reflows.
    if (!Marks.FullScreen || !KnownBuffer.Painted) return;
    CONSOLE_SCREEN_BUFFER_INFO info = ReadConsoleInfo();
    FitDisplayMemory(info, info.srWindow.Left, info.srWindow.Top);
    ForgetBuffer();
    SendChanges();
}

// A console tells of a new buffer size, not of a new window: when the
// buffer grows first and the window a moment later, only reading the window
// again finds it grown.
bool FollowWindow()
{
    if (!Marks.FullScreen || !KnownBuffer.Painted) return false;
    KnownBufferState& b = KnownBuffer;
    const int         left = b.Left, top = b.Top, width = b.Width, height = b.Height, bottom = b.WindowBottom,
              rows = b.Rows, columns = b.Columns, shown_x = b.ShownX, shown_y = b.ShownY;
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    const int                  error = WinConsole.ReadInfo(&info);
    // Ending, a console that no longer answers keeps what we know of it.
    CheckConsole(error);
    if (error != 0) return false;
    FitDisplayMemory(info, info.srWindow.Left, info.srWindow.Top);
    if (b.Left == left && b.Top == top && b.Width == width && b.Height == height &&
        b.WindowBottom == bottom && b.Rows == rows && b.Columns == columns) {
        b.ShownX = shown_x;
        b.ShownY = shown_y;
        return false;
    }
    ForgetBuffer();
    return true;
}

bool WindowCutsScreen()
{
    if (!Marks.FullScreen || !KnownBuffer.Painted) return false;
    const KnownBufferState& b = KnownBuffer;
    const int fits_columns = b.Width - b.Left < kScreenColumns ? b.Width - b.Left : kScreenColumns;
    const int fits_rows = b.Height - b.Top < kScreenRows ? b.Height - b.Top : kScreenRows;
    return b.Columns < fits_columns || b.Rows < fits_rows;
}

// ---- Sending cells ----

void SendChanges()
{
    if (Marks.FullScreen && !KnownBuffer.Painted) TakeOverWindow();
    else FollowWindow();
    const bool paint_all = Marks.FullScreen && KnownBuffer.PaintAll;
    CHAR_INFO  run[kScreenColumns];
    for (int y = 0; y < KnownBuffer.Rows; ++y) {
        // Only rows written since the last send can differ from the buffer.
        if (!Marks.RowChanged[y] && !paint_all) continue;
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
    if (paint_all) {
        ClearOutside();
        KnownBuffer.PaintAll = false;
    }
    if (KnownBuffer.HandedOver) return;  // the cursor is the other writer's
    int cx = ClampToDevice(Console.CursorX, KnownBuffer.Columns);
    int cy = ClampToDevice(Console.CursorY, KnownBuffer.Rows);
    if (cx == KnownBuffer.ShownX && cy == KnownBuffer.ShownY) return;
    CheckConsole(WinConsole.SetCursor(KnownBuffer.Left + cx - 1, KnownBuffer.Top + cy - 1));
    KnownBuffer.ShownX = cx;
    KnownBuffer.ShownY = cy;
}

void SendBell() { CheckConsole(WinConsole.Bell()); }

namespace {

// Lines in the user's console go on below, as any console program's do:
// display memory moves down a row while the window has one below it, and
// only at the window's last row does the console scroll it, as at a line
// feed there: the top line goes up into the buffer above, as a terminal's
// goes into its scrollback, and none is lost.
void FeedWholeWindow(WORD fill)
{
    KnownBufferState& b = KnownBuffer;
    const int         last = b.Top + b.Rows - 1;
    if (last < b.WindowBottom) {
        ++b.Top;
    } else {
        CheckConsole(WinConsole.SetCursor(b.Left, last));
        CheckConsole(WinConsole.LineFeeds(1));
        const CONSOLE_SCREEN_BUFFER_INFO info = ReadConsoleInfo();
        // In a taller buffer the window moved down instead of the rows up.
        b.Top += info.srWindow.Bottom - b.WindowBottom;
        b.WindowBottom = info.srWindow.Bottom;
    }
    b.ShownX = b.ShownY = 0;
    CheckConsole(WinConsole.Fill(b.Left, b.Top + b.Rows - 1, b.Columns, fill));
}

}  // namespace

void SendScrollUp(int top, int bottom)
{
    const bool whole_window = !Marks.FullScreen && top == 1 && bottom == kScreenRows;
    if (bottom > KnownBuffer.Rows) bottom = KnownBuffer.Rows;
    if (top < bottom || whole_window) {
        // The freed row is blank in the colours of the model's new row.
        WORD fill = AttributeOf(Screen[bottom - 1][0].Colours);
        if (whole_window) FeedWholeWindow(fill);
        else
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

// A report on the console is written at the console's cursor, from the row
// below our lines, and the end of the run leaves that cursor to it.
void HandOverDevice()
{
    SendChanges();
    HandBackCursor();
    KnownBuffer.HandedOver = true;
}

// ---- Handing back ----

// Blank rows of ours below the text (the full screen's last rows) are left
// to the prompt, so the screen stays where it is above it.
int LowestTextRow()
{
    return LowestRowWithText(KnownBuffer.Shown, KnownBuffer.Known, 1, KnownBuffer.Rows, KnownBuffer.Columns);
}

void HandBackCursor()
{
    const int lowest = LowestTextRow();
    // Nothing of ours shows: the cursor stays where the output left it.
    if (lowest == 0) return;
    // Never above the user's own lines; lines end where their last line end
    // led, an empty last line kept.
    int below = HandBackRow(lowest, Marks.FlowRow, Marks.FullScreen);
    if (KnownBuffer.FreeRow > below) below = KnownBuffer.FreeRow;
    const int row = KnownBuffer.Top + below - 1;
    if (row <= KnownBuffer.WindowBottom) {
        CheckConsole(WinConsole.SetCursor(KnownBuffer.Left, row));
        return;
    }
    // A fresh row at the bottom, blank in the console's own colours.
    CheckConsole(WinConsole.SetCursor(KnownBuffer.Left, KnownBuffer.WindowBottom));
    CheckConsole(WinConsole.LineFeeds(row - KnownBuffer.WindowBottom));
}

// ---- The plain stream ----

void SendStreamBytes(const char* bytes, size_t count) { CheckConsole(WinConsole.WriteStream(bytes, count)); }
