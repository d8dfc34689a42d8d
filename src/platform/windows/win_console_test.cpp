// Tests of the Windows console back end through a fake console: display
// memory in the screen buffer cell for cell, the two output paths, scrolling,
// taking the window over, resizes and handing the cursor back.
#include "fake_console.h"

namespace {

using namespace fake_console;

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
    // Shrunk again at a key wait, then grown back while no key is awaited
    // (its event still unread): the next paint finds the window grown.
    Typed = { SizeRecord(60, 20), KeyRecord('A', 0x1E, L'a') };
    NextTyped = 0;
    EXPECT_EQ('a', WaitKey());
    EXPECT_EQ(60, KnownBuffer.Columns);
    ResizeFake(80, 25);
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

}  // namespace
