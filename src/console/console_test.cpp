// Tests of the console model: windows, cursor, wrap, scroll, control codes, colours.
#include "console.h"

#include <gtest/gtest.h>
#include <string>
#include "platform/unix/terminal.h"
#include "fakes/fake_terminal.h"

namespace {

const std::string& Sent = FakeTerminal.Sent;

class ConsoleTest : public testing::Test {
protected:
    void SetUp() override { UseFakeTerminal(true); }
    void TearDown() override { UseSystemTerminal(); }
};

std::string Row(int y, int x1 = 1, int x2 = kScreenColumns)
{
    std::string s;
    for (int x = x1; x <= x2; ++x) s += static_cast<char>(Screen[y - 1][x - 1].Char);
    return s;
}

TEST_F(ConsoleTest, SetWindowTakesOnlyAWindowInsideTheScreen)
{
    struct Case {
        int  x1, y1, x2, y2;
        bool taken;
    };
    const Case kCases[] = {
        { 3, 4, 78, 21, true },  { 1, 1, 80, 25, true },  { 5, 5, 5, 5, true },  // one cell
        { 0, 1, 80, 25, false }, { 1, 1, 81, 25, false }, { 1, 1, 80, 26, false },
        { 10, 5, 9, 6, false },  // left beyond right
        { 1, 7, 80, 6, false },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
        SetWindow(2, 2, 40, 10);
        MoveCursor(3, 3);
        SetWindow(c.x1, c.y1, c.x2, c.y2);
        if (c.taken) {
            EXPECT_EQ(c.x1, Console.WindowLeft);
            EXPECT_EQ(c.y2, Console.WindowBottom);
            EXPECT_EQ(c.x1, Console.CursorX);
            EXPECT_EQ(c.y1, Console.CursorY);
        } else {
            EXPECT_EQ(2, Console.WindowLeft);
            EXPECT_EQ(4, Console.CursorX);
            EXPECT_EQ(4, Console.CursorY);
        }
    }
}

TEST_F(ConsoleTest, MoveCursorIsWindowRelativeAndIgnoresCellsOutside)
{
    SetWindow(3, 10, 78, 21);
    MoveCursor(6, 2);
    EXPECT_EQ(8, Console.CursorX);
    EXPECT_EQ(11, Console.CursorY);
    MoveCursor(77, 1);  // column 79 of the screen lies outside the window
    MoveCursor(1, 13);
    MoveCursor(0, 1);
    EXPECT_EQ(8, Console.CursorX);
    EXPECT_EQ(11, Console.CursorY);
    EXPECT_EQ(6, WhereX());
    EXPECT_EQ(2, WhereY());
}

TEST_F(ConsoleTest, TextWrapsAtTheWindowEdgeAndScrollsOnlyTheWindow)
{
    SetWindow(1, 1, 80, 25);
    MoveCursor(1, 3);
    PutText("OUTSIDE");
    SetWindow(11, 4, 20, 5);
    PutText("0123456789ABCDEFGHI");
    EXPECT_EQ("0123456789", Row(4, 11, 20));
    EXPECT_EQ("ABCDEFGHI ", Row(5, 11, 20));
    PutText("J");  // the last cell: the window scrolls at once
    EXPECT_EQ("ABCDEFGHIJ", Row(4, 11, 20));
    EXPECT_EQ("          ", Row(5, 11, 20));
    EXPECT_EQ(11, Console.CursorX);
    EXPECT_EQ(5, Console.CursorY);
    PutText("X");
    EXPECT_EQ("X         ", Row(5, 11, 20));
    EXPECT_EQ("OUTSIDE", Row(3, 1, 7));
    EXPECT_EQ(std::string(10, ' '), Row(4, 1, 10));
}

TEST_F(ConsoleTest, ControlCodesMoveTheCursor)
{
    SetWindow(5, 5, 30, 10);
    PutText("ABC\rX");
    EXPECT_EQ("XBC", Row(5, 5, 7));
    PutText("\nY");
    EXPECT_EQ(" Y", Row(6, 5, 6));  // a line feed keeps the column
    PutText("\r\b\bZ");             // backspace stops at the window's edge
    EXPECT_EQ("ZY", Row(6, 5, 6));
    FakeTerminal.Sent.clear();
    PutText("\a");
    EXPECT_NE(std::string::npos, Sent.find('\a'));
    EXPECT_EQ(6, Console.CursorX);  // the bell moves nothing
}

TEST_F(ConsoleTest, GlyphWritesShowControlCodesInsteadOfActingOnThem)
{
    MoveCursor(1, 1);
    PutGlyphs("\x1b[2J\a\b\n\r", 8);
    EXPECT_EQ(9, Console.CursorX);
    EXPECT_EQ(1, Console.CursorY);
    EXPECT_EQ(27, Screen[0][0].Char);
    FlushScreen();
    EXPECT_EQ(std::string::npos, Sent.find("\x1b[2J"));
    EXPECT_EQ(std::string::npos, Sent.find('\a'));
    EXPECT_NE(std::string::npos,
              Sent.find("\xe2\x86\x90[2J\xe2\x80\xa2\xe2\x97\x98\xe2\x97\x99\xe2\x99\xaa"));
}

TEST_F(ConsoleTest, ClearWindowBlanksInTheCurrentColours)
{
    PutText("KEEP");
    SetWindow(2, 2, 4, 3);
    PutText("abcdef");
    SetBackground(1);
    ClearWindow();
    EXPECT_EQ("KEEP", Row(1, 1, 4));
    EXPECT_EQ(" ", Row(2, 1, 1));
    EXPECT_EQ("   ", Row(2, 2, 4));
    EXPECT_EQ(1, Screen[2][3].Colours.Background);
    EXPECT_EQ(kDefaultColour, Screen[2][3].Colours.Foreground);
    EXPECT_EQ(2, Console.CursorX);
    EXPECT_EQ(2, Console.CursorY);
}

TEST_F(ConsoleTest, ColourSchemes)
{
    EXPECT_EQ(kDefaultColour, Console.Colours.Foreground);
    HighlightColours();
    EXPECT_EQ(15, Console.Colours.Foreground);
    EXPECT_EQ(kDefaultColour, Console.Colours.Background);  // highlight keeps the background
    InverseColours();
    EXPECT_EQ(0, Console.Colours.Foreground);
    EXPECT_EQ(7, Console.Colours.Background);
    NormalColours();
    EXPECT_EQ(7, Console.Colours.Foreground);
    EXPECT_EQ(0, Console.Colours.Background);
    SetForeground(30);
    EXPECT_EQ(14, Console.Colours.Foreground);
    EXPECT_TRUE(Console.Colours.Blink);
    SetBackground(12);
    EXPECT_EQ(4, Console.Colours.Background);
    EXPECT_EQ(14, Console.Colours.Foreground);
    SetForeground(9);
    EXPECT_FALSE(Console.Colours.Blink);
}

TEST_F(ConsoleTest, PcColoursBecomeTheTerminalsColours)
{
    struct Case {
        int         fg, bg;
        const char* sequence;
    };
    const Case kCases[] = {
        { 1, 0, "\x1b[0;34;40m" },                                 // PC blue is the terminal's colour 4
        { 4, 1, "\x1b[0;31;44m" },                                 // PC red is 1, PC blue background 4
        { 6, 3, "\x1b[0;33;46m" },                                 // brown, cyan
        { 14, 7, "\x1b[0;93;47m" },                                // yellow is bright brown
        { 15, 0, "\x1b[0;97;40m" }, { 24, 5, "\x1b[0;90;45;5m" },  // dark grey, blinking
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.sequence + 1);
        ResetConsole();
        FakeTerminal.Sent.clear();
        SetForeground(c.fg);
        SetBackground(c.bg);
        PutText("x");
        FlushScreen();
        EXPECT_NE(std::string::npos, Sent.find(std::string(c.sequence) + "x")) << Sent;
    }
}

TEST_F(ConsoleTest, DirectWritesSendOnlyWhatChangedWhenFlushed)
{
    MoveCursor(1, 1);
    PutText("HELLO WORLD");
    EXPECT_EQ("", Sent);  // nothing goes out before a flush
    FlushScreen();
    EXPECT_NE(std::string::npos, Sent.find("HELLO WORLD"));
    FakeTerminal.Sent.clear();
    MoveCursor(1, 1);
    PutText("HELLO THERE");
    FlushScreen();
    EXPECT_EQ(std::string::npos, Sent.find("HELLO"));
    EXPECT_NE(std::string::npos, Sent.find("\x1b[1;7HTHERE"));
    FakeTerminal.Sent.clear();
    FlushScreen();
    EXPECT_EQ("", Sent);
}

TEST_F(ConsoleTest, CharacterWritesSendEachCharacterAtOnce)
{
    Console.DirectWrites = false;
    PutText("A");
    EXPECT_NE(std::string::npos, Sent.find('A'));
    PutText("B");
    EXPECT_NE(std::string::npos, Sent.find('B'));
}

TEST_F(ConsoleTest, BothPathsLeaveTheSameScreen)
{
    Cell direct[kScreenRows][kScreenColumns];
    for (bool direct_writes : { true, false }) {
        ResetConsole();
        Console.DirectWrites = direct_writes;
        for (int i = 0; i < 30; ++i) {
            SetForeground(i % 16);
            PutText("line of text that wraps around the edge of the screen, ");
        }
        FlushScreen();
        if (direct_writes) {
            std::memcpy(direct, Screen, sizeof Screen);
            continue;
        }
        for (int y = 0; y < kScreenRows; ++y)
            for (int x = 0; x < kScreenColumns; ++x) {
                EXPECT_EQ(direct[y][x].Char, Screen[y][x].Char);
                EXPECT_EQ(Glass.Shown[y][x].Char, Screen[y][x].Char);
            }
    }
}

TEST_F(ConsoleTest, ACellBeyondASmallTerminalIsNotSent)
{
    Glass.Rows = 10;
    Glass.Columns = 40;
    MoveCursor(1, 20);
    PutText("LOW");
    MoveCursor(45, 1);
    PutText("WIDE");
    FlushScreen();
    EXPECT_EQ(std::string::npos, Sent.find("LOW"));
    EXPECT_EQ(std::string::npos, Sent.find("WIDE"));
}

TEST_F(ConsoleTest, PlainOutputIsTextLinesWithoutEscapes)
{
    Glass.IsTerminal = false;
    ResetConsole();
    NewLine();
    PutText("Sending \x01");
    InverseColours();
    PutText(" NAME ");
    MoveCursor(40, 10);
    NewLine();
    FlushScreen();
    EXPECT_EQ("\nSending \xe2\x98\xba NAME \n", Sent);
}

}  // namespace
