// Tests of the Windows console back end through a fake console: display
// memory in the screen buffer cell for cell, the two output paths, scrolling,
// taking the window over, resizes, handing the cursor back, the plain
// stream, key records and the command tail.
#include "win_console.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "common/files.h"
#include "console/cp437.h"

namespace {

// ---- The fake console ----

constexpr int  kBufferColumns = 130, kBufferRows = 60;  // the most a test uses
constexpr WORD kForeign = 0x4E;                         // what the console showed before the run

CHAR_INFO                 Fake[kBufferRows][kBufferColumns];
int                       FakeWidth = kBufferColumns, FakeHeight = kBufferRows;
SMALL_RECT                FakeWindow = { 0, 0, kBufferColumns - 1, kBufferRows - 1 };
WORD                      FakeAttributes = 0x07;  // what text and new rows are written in
int                       FakeCursorX = -1, FakeCursorY = -1;
int                       CellWrites = 0;  // cells handed to WriteCells
std::string               Streamed;
std::vector<INPUT_RECORD> Typed;
size_t                    NextTyped = 0;
bool                      WindowLags = false;  // a buffer grows first, its window later

int FakeWriteCells(const CHAR_INFO* cells, int count, int x, int y)
{
    EXPECT_TRUE(y >= 0 && y < FakeHeight && x >= 0 && x + count <= FakeWidth);
    for (int k = 0; k < count; ++k) Fake[y][x + k] = cells[k];
    CellWrites += count;
    return 0;
}

int FakeSetCursor(int x, int y)
{
    FakeCursorX = x;
    FakeCursorY = y;
    return 0;
}

int FakeScrollUp(int left, int right, int top, int bottom, WORD fill)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x <= right; ++x) Fake[y][x] = Fake[y + 1][x];
    for (int x = left; x <= right; ++x) {
        Fake[bottom][x].Char.UnicodeChar = L' ';
        Fake[bottom][x].Attributes = fill;
    }
    return 0;
}

int FakeBell() { return 0; }

int FakeWriteStream(const char* bytes, size_t count)
{
    Streamed.append(bytes, count);
    return 0;
}

CHAR_INFO Blank(WORD attributes)
{
    CHAR_INFO c;
    c.Char.UnicodeChar = L' ';
    c.Attributes = attributes;
    return c;
}

// A window-size record makes the buffer that size, all of it window, as
// Windows Terminal and Wine keep it: cells cut off come back showing
// something else.
void ResizeFake(int width, int height)
{
    for (int y = 0; y < kBufferRows; ++y)
        for (int x = 0; x < kBufferColumns; ++x)
            if (x >= width || y >= height) Fake[y][x].Char.UnicodeChar = L'x';
    FakeWidth = width;
    FakeHeight = height;
    FakeWindow = { 0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1) };
}

// A menu record here stands for the window alone taking a new size, which
// a console tells of with no event: a wait with a time limit runs out, and
// one for ever finds no keyboard.
int FakeReadInput(INPUT_RECORD* record, DWORD milliseconds)
{
    if (NextTyped == Typed.size()) return ERROR_INVALID_HANDLE;  // no keyboard left
    *record = Typed[NextTyped++];
    if (record->EventType == MENU_EVENT) {
        const UINT size = record->Event.MenuEvent.dwCommandId;
        FakeWindow = { 0, 0, static_cast<SHORT>((size >> 16) - 1), static_cast<SHORT>((size & 0xFFFF) - 1) };
        return milliseconds == INFINITE ? ERROR_INVALID_HANDLE : kInputNone;
    }
    if (record->EventType == WINDOW_BUFFER_SIZE_EVENT) {
        const COORD size = record->Event.WindowBufferSizeEvent.dwSize;
        if (WindowLags && (size.X > FakeWidth || size.Y > FakeHeight)) {
            FakeWidth = size.X;
            FakeHeight = size.Y;
        } else ResizeFake(size.X, size.Y);
    }
    return 0;
}

int FakeReadInfo(CONSOLE_SCREEN_BUFFER_INFO* info)
{
    *info = CONSOLE_SCREEN_BUFFER_INFO {};
    info->dwSize = { static_cast<SHORT>(FakeWidth), static_cast<SHORT>(FakeHeight) };
    info->srWindow = FakeWindow;
    info->dwCursorPosition = { static_cast<SHORT>(FakeCursorX), static_cast<SHORT>(FakeCursorY) };
    info->wAttributes = FakeAttributes;
    return 0;
}

int FakeFill(int x, int y, int count, WORD attributes)
{
    for (; count > 0; --count) {
        EXPECT_TRUE(y >= 0 && y < FakeHeight && x >= 0 && x < FakeWidth);
        if (y >= FakeHeight) return ERROR_INVALID_PARAMETER;
        Fake[y][x] = Blank(attributes);
        if (++x == FakeWidth) x = 0, ++y;
    }
    return 0;
}

// Line feeds as a console takes them: the window follows the cursor down
// the buffer, and at the buffer's end the rows move up, the top one lost.
int FakePlaceWindow(int left, int top, int right, int bottom)
{
    EXPECT_TRUE(left >= 0 && top >= 0 && right < FakeWidth && bottom < FakeHeight);
    FakeWindow = { static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
                   static_cast<SHORT>(bottom) };
    return 0;
}

int FakeLineFeeds(int count)
{
    for (; count > 0; --count) {
        FakeCursorX = 0;
        if (FakeCursorY < FakeHeight - 1) ++FakeCursorY;
        else {
            for (int y = 0; y + 1 < FakeHeight; ++y)
                for (int x = 0; x < FakeWidth; ++x) Fake[y][x] = Fake[y + 1][x];
            for (int x = 0; x < FakeWidth; ++x) Fake[FakeHeight - 1][x] = Blank(FakeAttributes);
        }
        if (FakeCursorY > FakeWindow.Bottom) {
            ++FakeWindow.Top;
            ++FakeWindow.Bottom;
        }
    }
    return 0;
}

INPUT_RECORD WindowRecord(SHORT width, SHORT height)
{
    INPUT_RECORD r = {};
    r.EventType = MENU_EVENT;
    r.Event.MenuEvent.dwCommandId = static_cast<UINT>(width) << 16 | static_cast<UINT>(height);
    return r;
}

INPUT_RECORD SizeRecord(SHORT width, SHORT height)
{
    INPUT_RECORD r = {};
    r.EventType = WINDOW_BUFFER_SIZE_EVENT;
    r.Event.WindowBufferSizeEvent.dwSize = { width, height };
    return r;
}

INPUT_RECORD KeyRecord(WORD vk, WORD scan, wchar_t ch, DWORD state = 0, bool down = true, WORD repeat = 1)
{
    INPUT_RECORD r = {};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = down;
    r.Event.KeyEvent.wRepeatCount = repeat;
    r.Event.KeyEvent.wVirtualKeyCode = vk;
    r.Event.KeyEvent.wVirtualScanCode = scan;
    r.Event.KeyEvent.uChar.UnicodeChar = ch;
    r.Event.KeyEvent.dwControlKeyState = state;
    return r;
}

class WinConsoleTest : public testing::Test {
protected:
    void SetUp() override
    {
        WinConsole = { FakeWriteCells, FakeSetCursor, FakeScrollUp, FakeBell,      FakeWriteStream,
                       FakeReadInput,  FakeReadInfo,  FakeFill,     FakeLineFeeds, FakePlaceWindow };
        KnownBuffer.IsConsole = true;
        KnownBuffer.StartAttributes = 0x07;
        ResetConsole();
        for (auto& row : Fake)
            for (CHAR_INFO& c : row) {
                c.Char.UnicodeChar = L'x';
                c.Attributes = kForeign;
            }
        FakeWidth = kBufferColumns;
        FakeHeight = kBufferRows;
        // An 80x25 window at the top left of a larger buffer, where display
        // memory starts out.
        FakeWindow = { 0, 0, kScreenColumns - 1, kScreenRows - 1 };
        FakeAttributes = 0x07;
        FakeCursorX = FakeCursorY = -1;
        CellWrites = 0;
        Streamed.clear();
        Typed.clear();
        NextTyped = 0;
        WindowLags = false;
    }
    void TearDown() override
    {
        WinConsole = kSystemConsole;
        KnownBuffer.IsConsole = false;
        ResetConsole();
    }

    // Every cell of display memory the run drew stands in the buffer with
    // its glyph and colours; every other cell is as the console had it.
    static void ExpectBufferShowsScreen()
    {
        for (int y = 0; y < kScreenRows; ++y)
            for (int x = 0; x < kScreenColumns; ++x) {
                SCOPED_TRACE(testing::Message() << "cell " << x + 1 << "," << y + 1);
                const CHAR_INFO& c = Fake[KnownBuffer.Top + y][KnownBuffer.Left + x];
                if (Marks.Drawn[y][x]) {
                    EXPECT_EQ(GlyphCodePoint(Screen[y][x].Char), c.Char.UnicodeChar);
                    EXPECT_EQ(AttributeOf(Screen[y][x].Colours), c.Attributes);
                } else {
                    EXPECT_EQ(L'x', c.Char.UnicodeChar);
                    EXPECT_EQ(kForeign, c.Attributes);
                }
            }
    }

    // A console of width x height cells, its window the first columns and
    // rows of the given numbers from row window_top on, the cursor at
    // (x, y) and text written in attributes; the run starts in it.
    static void OpenConsole(int width, int height, int columns, int window_top, int rows, int x, int y,
                            WORD attributes = 0x07)
    {
        FakeWidth = width;
        FakeHeight = height;
        FakeWindow = { 0, static_cast<SHORT>(window_top), static_cast<SHORT>(columns - 1),
                       static_cast<SHORT>(window_top + rows - 1) };
        FakeCursorX = x;
        FakeCursorY = y;
        FakeAttributes = attributes;
        CONSOLE_SCREEN_BUFFER_INFO info;
        FakeReadInfo(&info);
        DeviceStart start = PlaceDisplayMemory(info);
        Console.CursorX = start.Column;
        Console.CursorY = start.Row;
    }

    // The search screen's way in: the whole screen cleared in the start-up
    // colours, a lit title piece, normal text, an inverse prompt.
    static void DrawFullScreen()
    {
        ClearWindow();
        MoveCursor(23, 2);
        HighlightColours();
        PutText("SES");
        NormalColours();
        PutText("sion ");
        SetWindow(3, 10, 78, 21);
        MoveCursor(11, 11);
        InverseColours();
        PutText("PRESS ANY KEY");
        NormalColours();
        FlushScreen();
    }

    // The window shows display memory from its top left, every cell in the
    // PC's colours, and around it only blanks in the console's own colours.
    static void ExpectWindowShowsFullScreen()
    {
        const SMALL_RECT& w = FakeWindow;
        ASSERT_EQ(w.Top, KnownBuffer.Top);
        for (int y = w.Top; y <= w.Bottom; ++y)
            for (int x = 0; x < FakeWidth; ++x) {
                SCOPED_TRACE(testing::Message() << "buffer cell " << x << "," << y);
                const CHAR_INFO& c = Fake[y][x];
                const int        row = y - w.Top, column = x - w.Left;
                if (row < kScreenRows && column >= 0 && column < kScreenColumns && x <= w.Right) {
                    ASSERT_EQ(GlyphCodePoint(Screen[row][column].Char), c.Char.UnicodeChar);
                    ASSERT_EQ(AttributeOf(Screen[row][column].Colours), c.Attributes);
                } else {
                    ASSERT_EQ(L' ', c.Char.UnicodeChar);
                    ASSERT_EQ(FakeAttributes, c.Attributes);
                }
            }
        // Cleared in the start-up colours, yet the PC's black; the title piece bright white on it.
        EXPECT_EQ(0x07, Fake[w.Top][w.Left].Attributes);
        EXPECT_EQ(0x0F, Fake[w.Top + 1][w.Left + 22].Attributes);
        EXPECT_EQ(0x70, Fake[w.Top + 19][w.Left + 12].Attributes);
    }
};

// ---- Cells and colours ----

TEST_F(WinConsoleTest, PcColoursAreTheConsolesAttributes)
{
    struct Case {
        uint8_t fg, bg;
        bool    blink;
        WORD    start, attribute;
    };
    const Case kCases[] = {
        { 7, 0, false, 0x07, 0x07 },
        { 15, 1, false, 0x07, 0x1F },
        { 0, 7, false, 0x07, 0x70 },
        { 4, 2, true, 0x07, 0xA4 },                             // blink: the background's high bit
        { kDefaultColour, kDefaultColour, false, 0x1E, 0x1E },  // the start-up colours
        { 12, kDefaultColour, false, 0x1E, 0x1C },
        { kDefaultColour, 3, false, 0x1E, 0x3E },
        { kDefaultColour, kDefaultColour, true, 0x1E, 0x9E },
        { 7, 0, false, 0x1E, 0x1E },  // light grey on black in the user's console: its own
        { 7, 0, false, 0xF0, 0xF0 },
        { 7, 0, true, 0xF0, 0x87 },
        { 15, 0, false, 0xF0, 0x0F },
    };
    // While the full screen is up, the start-up colours are light grey on black.
    const Case kFullScreenCases[] = {
        { kDefaultColour, kDefaultColour, false, 0xF0, 0x07 },
        { kDefaultColour, kDefaultColour, false, 0x56, 0x07 },
        { 15, kDefaultColour, false, 0xF0, 0x0F },
        { kDefaultColour, 1, true, 0x1F, 0x97 },
        { 7, 0, false, 0x1F, 0x07 },
        { 0, 7, false, 0x1F, 0x70 },
    };
    for (const Case& c : kFullScreenCases) {
        SCOPED_TRACE(testing::Message() << "full screen: " << int(c.fg) << " on " << int(c.bg) << " blink "
                                        << c.blink << " start " << c.start);
        Marks.FullScreen = true;
        KnownBuffer.StartAttributes = c.start;
        EXPECT_EQ(c.attribute, AttributeOf(CellColours { c.fg, c.bg, c.blink }));
    }
    Marks.FullScreen = false;
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << int(c.fg) << " on " << int(c.bg) << " blink " << c.blink);
        KnownBuffer.StartAttributes = c.start;
        EXPECT_EQ(c.attribute, AttributeOf(CellColours { c.fg, c.bg, c.blink }));
    }
}

TEST_F(WinConsoleTest, DisplayMemoryReachesTheBufferWhereItLies)
{
    const char kGlyphs[] = { '\x01', '\xC9', '\xCD', '\xBB', '\xB3', '\x00', '\xFF', 'a' };
    struct Origin {
        int left, top;
    };
    for (const Origin& o : { Origin { 0, 0 }, Origin { 7, 12 } }) {
        SCOPED_TRACE(testing::Message() << "origin " << o.left << "," << o.top);
        SetUp();
        KnownBuffer.Left = o.left;
        KnownBuffer.Top = o.top;
        SetWindow(3, 4, 78, 21);
        SetForeground(15);
        PutText("Highlighted ");
        SetForeground(20);  // blinking red
        SetBackground(1);
        PutText("blink");
        InverseColours();
        MoveCursor(70, 17);
        PutGlyphs(kGlyphs, sizeof kGlyphs);  // wraps onto the next row
        NormalColours();
        SetWindow(1, 25, 80, 25);
        PutText("last row");
        FlushScreen();
        ExpectBufferShowsScreen();
        EXPECT_EQ(0x94, Fake[o.top + 3][o.left + 14].Attributes);           // red on blinking blue
        EXPECT_EQ(0x2554, Fake[o.top + 19][o.left + 72].Char.UnicodeChar);  // code 201
        EXPECT_EQ(o.left + 9 - 1, FakeCursorX);
        EXPECT_EQ(o.top + 25 - 1, FakeCursorY);
    }
}

TEST_F(WinConsoleTest, CharacterOutputReachesTheBufferAsEachIsWritten)
{
    // Both paths write the same cells; with direct writes off, each
    // character goes out as it is written instead of at the next key wait.
    for (bool direct : { true, false }) {
        SCOPED_TRACE(direct ? "direct" : "character by character");
        SetUp();
        Console.DirectWrites = direct;
        MoveCursor(5, 2);
        PutChar('A');
        EXPECT_EQ(direct ? L'x' : L'A', Fake[1][4].Char.UnicodeChar);
        PutText("BC");
        FlushScreen();
        ExpectBufferShowsScreen();
        // What the buffer already shows is not written again.
        int writes = CellWrites;
        FlushScreen();
        MoveCursor(5, 2);
        PutText("ABC");
        FlushScreen();
        EXPECT_EQ(writes, CellWrites);
        EXPECT_EQ(3, CellWrites);
    }
}

TEST_F(WinConsoleTest, AScrolledScreenMovesTheBufferWithIt)
{
    // Lines in the user's console go on below the cursor; only at the
    // window's last row does the console's whole window scroll, and in a
    // taller buffer the lines that leave the window stay above it.
    struct Case {
        int height, rows;     // the buffer's and the window's
        int top, window_top;  // where display memory and the window end
    };
    const Case kCases[] = {
        { 60, 25, 6, 6 }, { 25, 25, 0, 0 }, { 60, 50, 6, 0 }, { 50, 50, 6, 0 }, { 60, 28, 6, 3 }
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "a window of " << c.rows << " rows in a buffer of " << c.height);
        SetUp();
        OpenConsole(80, c.height, 80, 0, c.rows, 0, 0);
        for (int i = 0; i < 30; ++i) {
            char line[16];
            std::snprintf(line, sizeof line, "line %d", i);
            SetForeground(i % 16);
            PutText(line);
            NewLine();
        }
        FlushScreen();
        ExpectBufferShowsScreen();
        EXPECT_EQ(L'6', Fake[KnownBuffer.Top][5].Char.UnicodeChar);  // "line 6" has come to the top
        EXPECT_EQ(c.top, KnownBuffer.Top);
        EXPECT_EQ(c.window_top, FakeWindow.Top);
        for (int y = 0; y < KnownBuffer.Top; ++y) EXPECT_EQ(L'0' + y, Fake[y][5].Char.UnicodeChar);
    }
}

// The row a scroll frees is blank in the window's colours at once, before
// the next send paints it.
TEST_F(WinConsoleTest, AScrollFreesARowInTheWindowsColours)
{
    MoveCursor(1, 25);
    SetBackground(1);
    PutText(std::string(kScreenColumns, '-').c_str());  // the last cell scrolls the screen
    for (int x = 0; x < kScreenColumns; ++x) {
        EXPECT_EQ(L' ', Fake[KnownBuffer.Top + 24][x].Char.UnicodeChar);
        EXPECT_EQ(AttributeOf(Console.Colours), Fake[KnownBuffer.Top + 24][x].Attributes);
    }
    EXPECT_EQ(0x17, AttributeOf(Console.Colours));
}

TEST_F(WinConsoleTest, DisplayMemoryLiesOverTheWindowWithTheCursorOnIt)
{
    struct Case {
        const char* what;
        SHORT       width, height, window_left, window_top, window_right, window_bottom, cursor_x, cursor_y;
        int         left, top, columns, rows, start_column, start_row;
    };
    const Case kCases[] = {
        { "a fresh 80x25 console", 80, 25, 0, 0, 79, 24, 0, 0, 0, 0, 80, 25, 1, 1 },
        { "the cursor part way down", 80, 25, 0, 0, 79, 24, 12, 9, 0, 0, 80, 25, 13, 10 },
        { "a tall buffer, window scrolled down", 120, 9001, 0, 300, 119, 329, 0, 310, 0, 300, 80, 25, 1, 11 },
        { "the cursor below the window's 25th row", 120, 9001, 0, 300, 119, 329, 5, 328, 0, 304, 80, 25, 6,
          25 },
        { "a narrow console", 60, 300, 0, 0, 59, 39, 59, 3, 0, 0, 60, 25, 60, 4 },
        { "a short buffer", 80, 20, 0, 0, 79, 19, 0, 19, 0, 0, 80, 20, 1, 20 },
        { "a window scrolled to the right", 200, 50, 100, 0, 179, 24, 150, 2, 100, 0, 80, 25, 51, 3 },
        { "a short window in a tall buffer", 60, 300, 0, 100, 59, 119, 4, 119, 0, 100, 60, 20, 5, 20 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CONSOLE_SCREEN_BUFFER_INFO info = {};
        info.dwSize = { c.width, c.height };
        info.srWindow = { c.window_left, c.window_top, c.window_right, c.window_bottom };
        info.dwCursorPosition = { c.cursor_x, c.cursor_y };
        info.wAttributes = 0x1E;
        DeviceStart start = PlaceDisplayMemory(info);
        EXPECT_EQ(c.left, KnownBuffer.Left);
        EXPECT_EQ(c.top, KnownBuffer.Top);
        EXPECT_EQ(c.columns, KnownBuffer.Columns);
        EXPECT_EQ(c.rows, KnownBuffer.Rows);
        EXPECT_EQ(c.start_column, start.Column);
        EXPECT_EQ(c.start_row, start.Row);
        EXPECT_EQ(0x1E, KnownBuffer.StartAttributes);
    }
}

// ---- Taking the window over, resizes, handing back ----

TEST_F(WinConsoleTest, TheFirstFullScreenMovesEarlierLinesUpAndPaintsTheWholeWindow)
{
    struct Case {
        const char* what;
        int         width, height, columns, window_top, rows, cursor_x, cursor_y;
        WORD        attributes;
        int         kept;  // buffer rows above the window still holding the earlier lines
    };
    const Case kCases[] = {
        { "80x25, buffer and window alike", 80, 25, 80, 0, 25, 0, 24, 0x07, 0 },
        { "120x30, buffer and window alike", 120, 30, 120, 0, 30, 0, 12, 0x07, 0 },
        { "120x30 in a tall buffer", 120, 60, 120, 0, 30, 0, 12, 0x07, 12 },
        { "the cursor inside a line", 120, 60, 120, 0, 30, 5, 12, 0x07, 13 },
        { "the window down the buffer", 120, 60, 120, 10, 30, 0, 22, 0x07, 22 },
        { "black on white", 120, 30, 120, 0, 30, 0, 12, 0xF0, 0 },
        { "white on blue", 80, 25, 80, 0, 25, 0, 3, 0x1F, 0 },
        { "a palette of its own", 120, 60, 100, 0, 30, 0, 0, 0x56, 0 },
        { "70x20", 70, 20, 70, 0, 20, 0, 7, 0x1F, 0 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        SetUp();
        OpenConsole(c.width, c.height, c.columns, c.window_top, c.rows, c.cursor_x, c.cursor_y, c.attributes);
        DrawFullScreen();
        ExpectWindowShowsFullScreen();
        for (int y = 0; y < c.kept; ++y) EXPECT_EQ(L'x', Fake[y][0].Char.UnicodeChar) << "row " << y;
        EXPECT_EQ(c.kept, KnownBuffer.Top);
        EXPECT_EQ(c.rows < kScreenRows ? c.rows : kScreenRows, KnownBuffer.Rows);
    }
}

TEST_F(WinConsoleTest, AResizeRepaintsTheFullScreenInTheWindowsNewSize)
{
    OpenConsole(80, 25, 80, 0, 25, 0, 10);
    DrawFullScreen();
    // The cells cut off at 70x20 come back showing something else.
    Typed = { SizeRecord(70, 20), KeyRecord('A', 0x1E, L'a'), SizeRecord(80, 25),
              KeyRecord('A', 0x1E, L'a') };
    EXPECT_EQ('a', WaitKey());
    EXPECT_EQ(70, KnownBuffer.Columns);
    EXPECT_EQ(20, KnownBuffer.Rows);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 70; ++x) ASSERT_NE(L'x', Fake[y][x].Char.UnicodeChar) << x << "," << y;
    EXPECT_EQ('a', WaitKey());
    ExpectWindowShowsFullScreen();
}

TEST_F(WinConsoleTest, AWindowGrownAfterItsBufferIsPaintedWhole)
{
    // As mode con does it: shrinking, the window first and then the buffer;
    // growing, the buffer (its event) and a moment later the window (none).
    WindowLags = true;
    OpenConsole(80, 25, 80, 0, 25, 0, 10);
    DrawFullScreen();
    Typed = { SizeRecord(60, 20), KeyRecord('A', 0x1E, L'a'), SizeRecord(80, 25), WindowRecord(80, 25),
              KeyRecord('A', 0x1E, L'a') };
    EXPECT_EQ('a', WaitKey());
    EXPECT_EQ(60, KnownBuffer.Columns);
    // The card waiting is painted whole while the key is awaited.
    EXPECT_EQ('a', WaitKey());
    ExpectWindowShowsFullScreen();
    // The next paint finds a window grown while no key was awaited.
    FakeWindow = { 0, 0, 59, 19 };
    MoveCursor(1, 1);
    PutText("x");
    FlushScreen();
    FakeWindow = { 0, 0, 79, 24 };
    MoveCursor(1, 1);
    PutText("y");
    FlushScreen();
    ExpectWindowShowsFullScreen();
    // The prompt comes below the whole screen.
    RestoreScreen();
    FlushScreen();
    HandBackCursor();
    EXPECT_EQ(20, FakeCursorY);
}

TEST_F(WinConsoleTest, AWindowGrownTallerIsClearedBelowTheScreen)
{
    // The buffer's rows below the screen held the user's earlier lines.
    OpenConsole(80, 25, 80, 0, 25, 0, 10);
    DrawFullScreen();
    for (int y = 25; y < kBufferRows; ++y)
        for (int x = 0; x < kBufferColumns; ++x) Fake[y][x].Char.UnicodeChar = L'x';
    Typed = { SizeRecord(100, 50), KeyRecord('A', 0x1E, L'a') };
    EXPECT_EQ('a', WaitKey());
    ExpectWindowShowsFullScreen();
}

TEST_F(WinConsoleTest, ACursorOutsideTheWindowBringsTheWindowToIt)
{
    struct Case {
        const char* what;
        SHORT       window_top, cursor_y;
        int         new_window_top;
    };
    const Case kCases[] = {
        { "below the window, after Enter on its last row", 0, 25, 1 },
        { "far below", 10, 100, 76 },
        { "above the window", 40, 12, 12 },
        { "inside", 10, 34, 10 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        SetUp();
        FakeHeight = 300;
        FakeWidth = 80;
        FakeWindow = { 0, c.window_top, 79, static_cast<SHORT>(c.window_top + 24) };
        FakeCursorX = 0;
        FakeCursorY = c.cursor_y;
        CONSOLE_SCREEN_BUFFER_INFO info;
        FakeReadInfo(&info);
        DeviceStart start = PlaceDisplayMemory(WindowAtCursor(info));
        EXPECT_EQ(c.new_window_top, FakeWindow.Top);
        EXPECT_EQ(c.new_window_top + 24, FakeWindow.Bottom);
        // The run ends where the cursor stood: the cursor is not moved.
        Console.CursorX = start.Column;
        Console.CursorY = start.Row;
        FlushScreen();
        EXPECT_EQ(c.cursor_y, FakeCursorY);
    }
}

TEST_F(WinConsoleTest, TheCursorIsHandedBackBelowTheLowestRowOfText)
{
    struct Case {
        const char* what;
        int         width, height, window_top, rows, cursor_y;  // the cursor at the start of its row
        bool        full_screen;
        int         lines;        // lines of text written from the cursor on
        int         hand_back_y;  // where the cursor ends
        bool        moved;        // the window's rows moved up one for it
    };
    const Case kCases[] = {
        // The lowest text is the prompt on row 20; the blank rows below stay.
        { "the full screen in 80x25", 80, 25, 0, 25, 0, true, 0, 20, false },
        { "the full screen in 120x30", 120, 30, 0, 30, 4, true, 0, 20, false },
        { "the full screen in a tall buffer", 120, 60, 0, 30, 4, true, 0, 24, false },
        { "the full screen in 60x20", 60, 20, 0, 20, 19, true, 0, 19, true },
        { "the full screen in 60x20, a tall buffer", 60, 60, 0, 20, 5, true, 0, 25, true },
        { "three lines", 80, 25, 0, 25, 2, false, 3, 5, false },
        { "three lines at the bottom", 80, 25, 0, 25, 22, false, 3, 24, false },
        { "three lines in a tall buffer", 80, 60, 20, 25, 22, false, 3, 25, false },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        SetUp();
        OpenConsole(c.width, c.height, c.width, c.window_top, c.rows, 0, c.cursor_y);
        if (c.full_screen) DrawFullScreen();
        for (int i = 0; i < c.lines; ++i) {
            InverseColours();
            PutText("a line");
            NormalColours();
            NewLine();
        }
        // As every run ends: the cursor at the start of row 24.
        RestoreScreen();
        FlushScreen();
        HandBackCursor();
        EXPECT_EQ(0, FakeCursorX);
        EXPECT_EQ(c.hand_back_y, FakeCursorY);
        if (c.full_screen) {
            // The title's row comes to the window's top when the rows moved.
            EXPECT_EQ(c.moved ? L'S' : L' ', Fake[FakeWindow.Top][22].Char.UnicodeChar);
            if (c.moved) {
                EXPECT_EQ(c.hand_back_y, FakeWindow.Bottom);
            }
        } else {
            EXPECT_EQ(L'a', Fake[c.hand_back_y - 1][0].Char.UnicodeChar);
        }
    }
    // Nothing of ours shows: the cursor is left alone.
    SetUp();
    OpenConsole(80, 25, 80, 0, 25, 0, 3);
    RestoreScreen();
    FlushScreen();
    FakeCursorX = FakeCursorY = -1;
    HandBackCursor();
    EXPECT_EQ(-1, FakeCursorY);
}

// ---- The plain stream ----

TEST_F(WinConsoleTest, PlainOutputIsUtf8WithLineFeeds)
{
    KnownBuffer.IsConsole = false;
    ResetConsole();
    PutText("A\xC9\xCD");
    NewLine();
    PutGlyphs("\x01\r", 2);
    FlushScreen();
    EXPECT_EQ("A\u2554\u2550\n\u263A\u266A", Streamed);
    EXPECT_EQ(0, CellWrites);
}

// ---- Keys ----

TEST_F(WinConsoleTest, KeyRecordsBecomePcKeys)
{
    struct Case {
        const char*  what;
        INPUT_RECORD record;
        int          code, scan;
    };
    const Case kCases[] = {
        { "a", KeyRecord('A', 0x1E, L'a'), 'a', 0 },
        { "Q", KeyRecord('Q', 0x10, L'Q', SHIFT_PRESSED), 'Q', 0 },
        { "e acute", KeyRecord(0, 0, L'\u00E9'), 130, 0 },
        { "no code page 437 form", KeyRecord(0, 0, L'\u20AC'), '?', 0 },
        { "Ctrl-A", KeyRecord('A', 0x1E, 1, LEFT_CTRL_PRESSED), 1, 0 },
        { "Esc without its character", KeyRecord(VK_ESCAPE, 1, 0), 27, 0 },
        { "Enter", KeyRecord(VK_RETURN, 0x1C, L'\r'), 13, 0 },
        { "Down", KeyRecord(VK_DOWN, 0x50, 0, ENHANCED_KEY), 0, 80 },
        { "Page Down", KeyRecord(VK_NEXT, 0x51, 0, ENHANCED_KEY), 0, 81 },
        { "Ctrl-Left", KeyRecord(VK_LEFT, 0x4B, 0, ENHANCED_KEY | RIGHT_CTRL_PRESSED), 0, 115 },
        { "left Ctrl-Page Down", KeyRecord(VK_NEXT, 0x51, 0, ENHANCED_KEY | LEFT_CTRL_PRESSED), 0, 118 },
        { "right Alt-X", KeyRecord('X', 0x2D, L'x', RIGHT_ALT_PRESSED), 0, 45 },
        { "Alt-Home", KeyRecord(VK_HOME, 0x47, 0, ENHANCED_KEY | LEFT_ALT_PRESSED), 0, 151 },
        { "F1", KeyRecord(VK_F1, 0x3B, 0), 0, 59 },
        { "Shift-F10", KeyRecord(VK_F10, 0x44, 0, SHIFT_PRESSED), 0, 93 },
        { "F12", KeyRecord(VK_F12, 0x58, 0), 0, 134 },
        { "Alt-F11", KeyRecord(VK_F11, 0x57, 0, LEFT_ALT_PRESSED), 0, 139 },
        { "Alt-X", KeyRecord('X', 0x2D, L'x', LEFT_ALT_PRESSED), 0, 45 },
        { "Alt-1", KeyRecord('1', 0x02, L'1', LEFT_ALT_PRESSED), 0, 120 },
        { "AltGr-Q types a character", KeyRecord('Q', 0x10, L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED), '@',
          0 },
        { "Shift-Tab", KeyRecord(VK_TAB, 0x0F, L'\t', SHIFT_PRESSED), 0, 15 },
        { "Ctrl-2", KeyRecord('2', 0x03, 0, LEFT_CTRL_PRESSED), 0, 3 },
        { "keypad 5 without Num Lock", KeyRecord(VK_CLEAR, 0x4C, 0), 0, 76 },
        { "Alt and 130 on the keypad", KeyRecord(VK_MENU, 0x38, L'\u00E9', 0, false), 130, 0 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Key k;
        ASSERT_TRUE(KeyFromEvent(c.record.Event.KeyEvent, &k));
        EXPECT_EQ(c.code, k.Code);
        if (c.code == 0) {
            EXPECT_EQ(c.scan, k.Scan);
        }
    }
}

TEST_F(WinConsoleTest, InputThatIsNoKeyIsPassedOver)
{
    const INPUT_RECORD kNoKeys[] = {
        KeyRecord('A', 0x1E, L'a', 0, false),  // a key going up
        KeyRecord(VK_SHIFT, 0x2A, 0, SHIFT_PRESSED),
        KeyRecord(VK_CONTROL, 0x1D, 0, LEFT_CTRL_PRESSED),
        KeyRecord(VK_MENU, 0x38, 0, LEFT_ALT_PRESSED),
        KeyRecord(VK_CAPITAL, 0x3A, 0),
        KeyRecord(0, 0, 0),  // nothing at all
    };
    for (const INPUT_RECORD& r : kNoKeys) {
        Key k;
        EXPECT_FALSE(KeyFromEvent(r.Event.KeyEvent, &k)) << r.Event.KeyEvent.wVirtualKeyCode;
    }
}

TEST_F(WinConsoleTest, WaitKeyGivesCharactersAndScanCodesInTurn)
{
    INPUT_RECORD focus = {};
    focus.EventType = FOCUS_EVENT;
    Typed = {
        focus,
        KeyRecord(VK_DOWN, 0x50, 0, ENHANCED_KEY),
        KeyRecord(VK_DOWN, 0x50, 0, ENHANCED_KEY, false),
        KeyRecord('A', 0x1E, L'a', 0, true, 3),  // held down: three of them
        KeyRecord(VK_SHIFT, 0x2A, 0, SHIFT_PRESSED),
        KeyRecord('Q', 0x10, L'Q', SHIFT_PRESSED),
    };
    std::vector<int> got;
    for (int i = 0; i < 7; ++i) got.push_back(WaitKey());
    EXPECT_EQ((std::vector<int> { 0, 80, 'a', 'a', 'a', 'Q', 'Q' }), got);  // then no keyboard: 'Q'
}

using WinConsoleDeathTest = WinConsoleTest;

TEST_F(WinConsoleDeathTest, ABreakDuringTheKeyWaitEndsTheRunWith255)
{
    WinConsole.ReadInput = [](INPUT_RECORD*, DWORD) { return kInputBreak; };
    EXPECT_EXIT(WaitKey(), testing::ExitedWithCode(255), "");
}

// ---- The console's close ----

TEST_F(WinConsoleTest, AtTheConsolesCloseTheHeldBlocksAreWritten)
{
    wchar_t folder[MAX_PATH], name[MAX_PATH];
    ASSERT_NE(0u, GetTempPathW(MAX_PATH, folder));
    ASSERT_NE(0u, GetTempFileNameW(folder, L"hld", 0, name));
    for (DWORD event : { CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT }) {
        SCOPED_TRACE(testing::Message() << "event " << event);
        HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        // The first block reached the file; the next two are held.
        static const char kBlocks[] = "first...second..third...";
        DWORD             n = 0;
        ASSERT_TRUE(WriteFile(file, kBlocks, 8, &n, nullptr));
        HeldWrites.Bytes = kBlocks;
        HeldWrites.Start = 0;
        HeldWrites.Count = 24;
        HeldWrites.Handle = HandleToLong(file);
        EXPECT_FALSE(OnConsoleControl(event));  // the process is left to end
        HeldWrites.Handle = -1;
        CloseHandle(file);
        file = CreateFileW(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        char got[64] = {};
        ASSERT_TRUE(ReadFile(file, got, sizeof got, &n, nullptr));
        CloseHandle(file);
        EXPECT_EQ(std::string(kBlocks), std::string(got, n));
    }
    DeleteFileW(name);
}

// ---- The command tail ----

TEST(CommandTailTest, TheTailFollowsTheProgramsName)
{
    struct Case {
        const wchar_t* line;
        const char*    tail;
    };
    const Case kCases[] = {
        { L"sesrv -F 03/01/88", " -F 03/01/88" },
        { L"SESRV.EXE", "" },
        { L"sesrv\t-U  JOHN   SMITH ", "\t-U  JOHN   SMITH " },
        { L"\"C:\\Program Files\\sesrv\\sesrv.exe\" -O T", " -O T" },
        { L"\"C:\\My Tools\\sesrv.exe\"-F @", "-F @" },            // the name's closing quote ends it
        { L"sesrv \"[MY REPORT.TXT]\"", " \"[MY REPORT.TXT]\"" },  // quotes are the tail's own
        // Every character as typed, in UTF-8; none becomes a "?".
        { L"sesrv -U J\u00DCRGEN \u0141UKASZ", " -U J\xc3\x9cRGEN \xc5\x81UKASZ" },
        { L"sesrv [ZA\u0141OGA.TXT] [R\u20AC.TXT] \U0001F600",
          " [ZA\xc5\x81OGA.TXT] [R\xe2\x82\xac.TXT] \xf0\x9f\x98\x80" },
        { L"sesrv \xD800x \xDC00", " \xef\xbf\xbdx \xef\xbf\xbd" },  // half a pair
        { L"\"unclosed -F", "" },
    };
    for (const Case& c : kCases) {
        char tail[64];
        CommandTailOf(c.line, tail, sizeof tail);
        EXPECT_EQ(std::string(c.tail), std::string(tail));
    }
    char small[6];
    CommandTailOf(L"sesrv -F 03/01/88", small, sizeof small);
    EXPECT_EQ(" -F 0", std::string(small));
    CommandTailOf(L"sesrv -U \u0141", small, sizeof small);
    EXPECT_EQ(" -U ", std::string(small));  // no character is cut in two
}

}  // namespace
