// Text console model: windows, cursor, wrap, scroll, control codes, colours,
// colour schemes and the Ctrl-C check.
//
// ---- Start and end ---- ---- Output ---- ---- Windows and cursor ----
// ---- Colours ---- ---- Keys ----
#include "console.h"

#include "common/run_end.h"
#include "cp437.h"
#include "device.h"
#include "plain_stream.h"

ConsoleState          Console;
Cell                  Screen[kScreenRows][kScreenColumns];
ScreenMarks           Marks;
volatile sig_atomic_t BreakRequested = 0;

namespace {

Cell& CursorCell() { return Screen[Console.CursorY - 1][Console.CursorX - 1]; }

bool FullWidthWindow() { return Console.WindowLeft == 1 && Console.WindowRight == kScreenColumns; }

// The window's rows move up one; the new bottom row is blank in the current colours.
void ScrollWindowUp()
{
    const ConsoleState& c = Console;
    // A full-width scroll moves the device's picture too, so what it showed
    // of rows we never wrote moves along and stays ours to leave alone.
    bool on_device = DeviceShowsCells() && FullWidthWindow();
    if (on_device) FlushScreen();  // the device must match before it moves
    for (int y = c.WindowTop; y <= c.WindowBottom; ++y) Marks.RowChanged[y - 1] = true;
    Console.PageOwed = true;
    for (int y = c.WindowTop; y < c.WindowBottom; ++y)
        for (int x = c.WindowLeft; x <= c.WindowRight; ++x) {
            Screen[y - 1][x - 1] = Screen[y][x - 1];
            Marks.Drawn[y - 1][x - 1] = on_device ? Marks.Drawn[y][x - 1] : true;
        }
    for (int x = c.WindowLeft; x <= c.WindowRight; ++x) {
        Screen[c.WindowBottom - 1][x - 1] = Cell { ' ', c.Colours };
        Marks.Drawn[c.WindowBottom - 1][x - 1] = true;
    }
    if (FullWidthWindow() && Marks.FlowRow > c.WindowTop && Marks.FlowRow <= c.WindowBottom) --Marks.FlowRow;
    if (on_device) SendScrollUp(c.WindowTop, c.WindowBottom);
}

void LineFeed()
{
    // Only a line end that follows the lines before it goes on with them.
    bool flowing = Console.CursorY == Marks.FlowRow;
    if (Console.CursorY < Console.WindowBottom) ++Console.CursorY;
    else ScrollWindowUp();
    if (flowing) Marks.FlowRow = Console.CursorY;
}

// Writes one byte; as_glyph shows control codes as their pictures.
void WriteByte(uint8_t c, bool as_glyph)
{
    if (!as_glyph && (c == 13 || c == 10 || c == 8 || c == 7)) {
        switch (c) {
        case 13: Console.CursorX = Console.WindowLeft; break;
        case 10:
            LineFeed();
            if (!DeviceShowsCells() && !Marks.FullScreen) SendStreamLineEnd();
            break;
        case 8:
            if (Console.CursorX > Console.WindowLeft) --Console.CursorX;
            break;
        default:
            if (DeviceShowsCells()) SendBell();
            break;
        }
    } else {
        CursorCell() = Cell { c, Console.Colours };
        Marks.Drawn[Console.CursorY - 1][Console.CursorX - 1] = true;
        Marks.RowChanged[Console.CursorY - 1] = true;
        Console.PageOwed = true;
        // A full screen goes to a plain stream as pages, not byte by byte.
        if (!DeviceShowsCells() && !Marks.FullScreen) SendStreamByte(c);
        if (++Console.CursorX > Console.WindowRight) {
            Console.CursorX = Console.WindowLeft;
            LineFeed();
        }
    }
    if (!Console.DirectWrites && DeviceShowsCells()) {
        // Each character at once, as the BIOS writes it; the cursor is put
        // in its place when a key is awaited.
        SendWrittenCells();
        for (bool& changed : Marks.RowChanged) changed = false;
    }
}

// Ctrl-C is acted on at the end of each console write and at key reads.
void ActOnBreak()
{
    if (!BreakRequested) return;
    BreakRequested = 0;
    // Whatever was written before the break reaches the disk before it ends the run.
    RunBeforeEnd();
    DiscardPendingKeys();
    Console.PendingScan = -1;
    WriteByte('^', false);
    WriteByte('C', false);
    WriteByte(13, false);
    WriteByte(10, false);
    ExitProgram(255);
}

// A file call that a Ctrl-C broke off ends the run the same way.
void EndOnBreak()
{
    BreakRequested = 1;
    ActOnBreak();
}

}  // namespace

// ---- Start and end ----

void StartConsole()
{
    MakeLocaleGlyphs();
    DeviceStart start = StartDevice();
    Console.CursorX = start.Column;
    Console.CursorY = start.Row;
    Marks.FlowRow = start.Row;
    SetShutdown(ShutDownConsole);
    SetBreakEnd(EndOnBreak);
}

namespace {

// A plain stream shows the full screen once more at the end when it holds
// what no page has shown yet (a search that found no card).
void SendOwedPage()
{
    if (DeviceShowsCells() || !Marks.FullScreen || !Console.PageOwed) return;
    Console.PageOwed = false;
    // The whole screen as 25 lines of text, trailing blanks cut; an empty
    // line before every page but the first.
    if (Console.PagesSent++ > 0) SendStreamLineEnd();
    for (const auto& row : Screen) {
        int end = kScreenColumns;
        while (end > 0 && row[end - 1].Char == ' ') --end;
        // Every cell as its glyph, a log's 10 too: a page is always 25 lines.
        for (int x = 0; x < end; ++x) SendStreamByte(row[x].Char);
        SendStreamLineEnd();
    }
    SendStream();
}

}  // namespace

void ShutDownConsole(bool report_failures)
{
    if (report_failures) {
        FlushScreen();
        SendOwedPage();
    }
    StopDevice();
}

void ResetConsole()
{
    Console = ConsoleState {};
    for (auto& row : Screen)
        for (Cell& cell : row) cell = Cell {};
    Marks = ScreenMarks {};
    BreakRequested = 0;
    ResetPlainStream();
    ResetDevice();
}

void RestoreScreen()
{
    // Putting the cursor back is no line of output: the prompt's row stays.
    int flow_row = Marks.FlowRow;
    SetWindow(1, 1, kScreenColumns, kScreenRows);
    // Lines after a report on the terminal go on where it ended: no line end.
    MoveCursor(1, Console.HandedOver ? 24 : 23);
    if (!Console.HandedOver) NewLine();
    Marks.FlowRow = flow_row;
}

// ---- Output ----

void PutText(const char* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) WriteByte(static_cast<uint8_t>(bytes[i]), false);
    ActOnBreak();
}

void PutText(const char* text)
{
    while (*text) WriteByte(static_cast<uint8_t>(*text++), false);
    ActOnBreak();
}

void PutGlyphs(const char* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) WriteByte(static_cast<uint8_t>(bytes[i]), true);
    ActOnBreak();
}

void PutChar(uint8_t c)
{
    WriteByte(c, false);
    ActOnBreak();
}

void NewLine()
{
    WriteByte(13, false);
    WriteByte(10, false);
    ActOnBreak();
}

void FlushScreen()
{
    if (DeviceShowsCells()) SendChanges();
    else SendStream();
    for (bool& changed : Marks.RowChanged) changed = false;
}

void HandOverConsole()
{
    FlushScreen();
    if (!DeviceShowsCells()) return;
    HandOverDevice();
    Console.HandedOver = true;
}

// ---- Windows and cursor ----

void SetWindow(int x1, int y1, int x2, int y2)
{
    if (x1 < 1 || x1 > x2 || x2 > kScreenColumns || y1 < 1 || y1 > y2 || y2 > kScreenRows) return;
    Console.WindowLeft = x1;
    Console.WindowTop = y1;
    Console.WindowRight = x2;
    Console.WindowBottom = y2;
    Console.CursorX = x1;
    Console.CursorY = y1;
}

void MoveCursor(int x, int y)
{
    int sx = Console.WindowLeft + x - 1;
    int sy = Console.WindowTop + y - 1;
    if (x < 1 || y < 1 || sx > Console.WindowRight || sy > Console.WindowBottom) return;
    Console.CursorX = sx;
    Console.CursorY = sy;
}

void ClearWindow()
{
    const ConsoleState& c = Console;
    for (int y = c.WindowTop; y <= c.WindowBottom; ++y) {
        Marks.RowChanged[y - 1] = true;
        for (int x = c.WindowLeft; x <= c.WindowRight; ++x) {
            Screen[y - 1][x - 1] = Cell { ' ', c.Colours };
            Marks.Drawn[y - 1][x - 1] = true;
        }
    }
    if (c.WindowTop == 1 && c.WindowBottom == kScreenRows && FullWidthWindow()) Marks.FullScreen = true;
    Console.PageOwed = true;
    Console.CursorX = c.WindowLeft;
    Console.CursorY = c.WindowTop;
    if (!Console.DirectWrites && DeviceShowsCells()) FlushScreen();
}

// ---- Colours ----

void SetForeground(int c)
{
    Console.Colours.Foreground = static_cast<uint8_t>(c % 16);
    Console.Colours.Blink = c >= 16;
}

void SetBackground(int c) { Console.Colours.Background = static_cast<uint8_t>(c % 8); }

void HighlightColours() { SetForeground(15); }

void InverseColours()
{
    SetForeground(0);
    SetBackground(15);
}

void NormalColours()
{
    SetForeground(7);
    SetBackground(0);
}

CellColours ShownColours(const CellColours& c)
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

bool HoldsText(const Cell& cell)
{
    uint8_t own = Marks.FullScreen ? 0 : kDefaultColour;
    return cell.Char != ' ' || ShownColours(cell.Colours).Background != own;
}

bool RowHoldsText(const Cell* shown, const bool* known, int columns)
{
    for (int x = 0; x < columns && x < kScreenColumns; ++x)
        if (known[x] && HoldsText(shown[x])) return true;
    return false;
}

int LowestRowWithText(const Cell (*shown)[kScreenColumns], const bool (*known)[kScreenColumns], int first,
                      int last, int columns)
{
    for (int y = last; y >= first && y >= 1; --y)
        if (RowHoldsText(shown[y - 1], known[y - 1], columns)) return y;
    return 0;
}

// ---- Keys ----

int WaitKey()
{
    FlushScreen();
    ActOnBreak();
    // A page of text read by a program or a person later: nobody to wait for.
    if (!DeviceShowsCells() && Marks.FullScreen) {
        Console.PageOwed = true;
        SendOwedPage();
        return 13;
    }
    if (Console.PendingScan >= 0) {
        int scan = Console.PendingScan;
        Console.PendingScan = -1;
        return scan;
    }
    Key key = ReadKey();
    if (key.Break) {
        BreakRequested = 1;
        ActOnBreak();
    }
    if (key.NoKeyboard) return 'Q';
    if (key.Code == 0) Console.PendingScan = key.Scan;
    return key.Code;
}
