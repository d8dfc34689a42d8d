// Tests of the Windows console back end through a fake console: display
// memory in the screen buffer cell for cell, the two output paths, scrolling,
// the plain stream, key records and the command tail.
#include "win_console.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "console/cp437.h"

namespace {

// ---- The fake console ----

constexpr int  kBufferColumns = 100, kBufferRows = 40;
constexpr WORD kForeign = 0x4E;  // what the console showed before the run

CHAR_INFO                 Fake[kBufferRows][kBufferColumns];
int                       FakeCursorX = -1, FakeCursorY = -1;
int                       CellWrites = 0;  // cells handed to WriteCells
std::string               Streamed;
std::vector<INPUT_RECORD> Typed;
size_t                    NextTyped = 0;

int FakeWriteCells(const CHAR_INFO* cells, int count, int x, int y)
{
    EXPECT_TRUE(y >= 0 && y < kBufferRows && x >= 0 && x + count <= kBufferColumns);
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

int FakeReadInput(INPUT_RECORD* record)
{
    if (NextTyped == Typed.size()) return ERROR_INVALID_HANDLE;  // no keyboard left
    *record = Typed[NextTyped++];
    return 0;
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
        WinConsole = {
            FakeWriteCells, FakeSetCursor, FakeScrollUp, FakeBell, FakeWriteStream, FakeReadInput
        };
        KnownBuffer.IsConsole = true;
        KnownBuffer.StartAttributes = 0x07;
        ResetConsole();
        for (auto& row : Fake)
            for (CHAR_INFO& c : row) {
                c.Char.UnicodeChar = L'x';
                c.Attributes = kForeign;
            }
        FakeCursorX = FakeCursorY = -1;
        CellWrites = 0;
        Streamed.clear();
        Typed.clear();
        NextTyped = 0;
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
    };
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
    MoveCursor(1, 1);
    for (int i = 0; i < 30; ++i) {
        char line[16];
        std::snprintf(line, sizeof line, "line %d", i);
        SetForeground(i % 16);
        PutText(line);
        NewLine();
    }
    FlushScreen();
    ExpectBufferShowsScreen();
    EXPECT_EQ(L'6', Fake[0][5].Char.UnicodeChar);  // "line 6" has come to the top
}

// The row a scroll frees is blank in the window's colours at once, before
// the next send paints it.
TEST_F(WinConsoleTest, AScrollFreesARowInTheWindowsColours)
{
    MoveCursor(1, 25);
    SetBackground(1);
    PutText(std::string(kScreenColumns, '-').c_str());  // the last cell scrolls the screen
    for (int x = 0; x < kScreenColumns; ++x) {
        EXPECT_EQ(L' ', Fake[24][x].Char.UnicodeChar);
        EXPECT_EQ(AttributeOf(Console.Colours), Fake[24][x].Attributes);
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
    WinConsole.ReadInput = [](INPUT_RECORD*) { return kInputBreak; };
    EXPECT_EXIT(WaitKey(), testing::ExitedWithCode(255), "");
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
