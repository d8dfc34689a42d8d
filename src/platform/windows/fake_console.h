// A fake Windows console behind the back end's seam, for its tests: a
// screen buffer of cells with a window on it, a cursor, typed records, and
// the fixture that starts the run in it and reads what it shows.
#pragma once
#include "win_console.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "console/cp437.h"

namespace fake_console {

// ---- The fake console ----

constexpr int  kBufferColumns = 130, kBufferRows = 60;  // the most a test uses
constexpr WORD kForeign = 0x4E;                         // what the console showed before the run

inline CHAR_INFO                 Fake[kBufferRows][kBufferColumns];
inline int                       FakeWidth = kBufferColumns, FakeHeight = kBufferRows;
inline SMALL_RECT                FakeWindow = { 0, 0, kBufferColumns - 1, kBufferRows - 1 };
inline WORD                      FakeAttributes = 0x07;  // what text and new rows are written in
inline int                       FakeCursorX = -1, FakeCursorY = -1;
inline int                       CellWrites = 0;  // cells handed to WriteCells
inline std::string               Streamed;
inline std::vector<INPUT_RECORD> Typed;
inline size_t                    NextTyped = 0;
inline bool                      WindowLags = false;  // a buffer grows first, its window later

inline int FakeWriteCells(const CHAR_INFO* cells, int count, int x, int y)
{
    EXPECT_TRUE(y >= 0 && y < FakeHeight && x >= 0 && x + count <= FakeWidth);
    for (int k = 0; k < count; ++k) Fake[y][x + k] = cells[k];
    CellWrites += count;
    return 0;
}

inline int FakeSetCursor(int x, int y)
{
    FakeCursorX = x;
    FakeCursorY = y;
    return 0;
}

inline int FakeScrollUp(int left, int right, int top, int bottom, WORD fill)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x <= right; ++x) Fake[y][x] = Fake[y + 1][x];
    for (int x = left; x <= right; ++x) {
        Fake[bottom][x].Char.UnicodeChar = L' ';
        Fake[bottom][x].Attributes = fill;
    }
    return 0;
}

inline int FakeBell() { return 0; }

inline int FakeWriteStream(const char* bytes, size_t count)
{
    Streamed.append(bytes, count);
    return 0;
}

inline CHAR_INFO Blank(WORD attributes)
{
    CHAR_INFO c;
    c.Char.UnicodeChar = L' ';
    c.Attributes = attributes;
    return c;
}

// A window-size record makes the buffer that size, all of it window, as
// Windows Terminal and Wine keep it: cells cut off come back showing
// something else.
inline void ResizeFake(int width, int height)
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
inline int FakeReadInput(INPUT_RECORD* record, DWORD milliseconds)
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

inline int FakeReadInfo(CONSOLE_SCREEN_BUFFER_INFO* info)
{
    *info = CONSOLE_SCREEN_BUFFER_INFO {};
    info->dwSize = { static_cast<SHORT>(FakeWidth), static_cast<SHORT>(FakeHeight) };
    info->srWindow = FakeWindow;
    info->dwCursorPosition = { static_cast<SHORT>(FakeCursorX), static_cast<SHORT>(FakeCursorY) };
    info->wAttributes = FakeAttributes;
    return 0;
}

inline int FakeFill(int x, int y, int count, WORD attributes)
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
inline int FakePlaceWindow(int left, int top, int right, int bottom)
{
    EXPECT_TRUE(left >= 0 && top >= 0 && right < FakeWidth && bottom < FakeHeight);
    FakeWindow = { static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
                   static_cast<SHORT>(bottom) };
    return 0;
}

inline int FakeLineFeeds(int count)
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

inline INPUT_RECORD WindowRecord(SHORT width, SHORT height)
{
    INPUT_RECORD r = {};
    r.EventType = MENU_EVENT;
    r.Event.MenuEvent.dwCommandId = static_cast<UINT>(width) << 16 | static_cast<UINT>(height);
    return r;
}

inline INPUT_RECORD SizeRecord(SHORT width, SHORT height)
{
    INPUT_RECORD r = {};
    r.EventType = WINDOW_BUFFER_SIZE_EVENT;
    r.Event.WindowBufferSizeEvent.dwSize = { width, height };
    return r;
}

inline INPUT_RECORD KeyRecord(WORD vk, WORD scan, wchar_t ch, DWORD state = 0, bool down = true,
                              WORD repeat = 1)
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

}  // namespace fake_console
