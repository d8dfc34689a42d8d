// Tests of the console model: windows, cursor, wrap, scroll, control codes,
// colours, and the plain stream, on either platform's device faked.
#include "console.h"

#include <gtest/gtest.h>
#include <string>
#include "fakes/fake_terminal.h"
#include "plain_stream.h"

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
    EXPECT_EQ("\x1b[2J\a\b\n\r", Row(1, 1, 8));
    FlushScreen();
    EXPECT_EQ(std::string::npos, Sent.find('\a'));
}

// The row a window scrolls in is blank in the colours in force at the scroll,
// not the ones it was written in nor the device's own; the rest of the
// screen keeps its cells.
TEST_F(ConsoleTest, AScrolledInRowIsBlankInTheColoursInForce)
{
    SetWindow(11, 4, 20, 5);
    SetBackground(1);
    PutText("0123456789ABC");
    SetForeground(14);
    SetBackground(4);
    PutText("DEFGHIJ");  // the window's last cell: it scrolls
    for (int x = 11; x <= 20; ++x) {
        SCOPED_TRACE(x);
        const Cell& cell = Screen[4][x - 1];
        EXPECT_EQ(' ', cell.Char);
        EXPECT_EQ(14, cell.Colours.Foreground);
        EXPECT_EQ(4, cell.Colours.Background);
    }
    EXPECT_EQ("ABCDEFGHIJ", Row(4, 11, 20));  // come up with their own colours
    EXPECT_EQ(1, Screen[3][10].Colours.Background);
    EXPECT_EQ(4, Screen[3][19].Colours.Background);
    EXPECT_EQ(kDefaultColour, Screen[4][9].Colours.Background);
    EXPECT_EQ(kDefaultColour, Screen[4][20].Colours.Background);
    EXPECT_EQ(kDefaultColour, Screen[5][10].Colours.Background);
}

TEST_F(ConsoleTest, ClearWindowBlanksInTheCurrentColours)
{
    MoveCursor(1, 1);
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

// Glyphs in UTF-8, or as ASCII look-alikes where the locale takes no UTF-8.
TEST_F(ConsoleTest, PlainOutputIsTextLinesWithoutEscapes)
{
    for (bool utf8 : { true, false }) {
        UseFakeTerminal(false);
        PlainStream.Utf8 = utf8;
        NewLine();
        PutText("Sending \x01\xc9\x9b");
        InverseColours();
        PutText(" NAME ");
        MoveCursor(40, 10);
        NewLine();
        FlushScreen();
        PlainStream.Utf8 = true;
        EXPECT_EQ(utf8 ? "\nSending \xe2\x98\xba\xe2\x95\x94\xc2\xa2 NAME \n" : "\nSending o+c NAME \n",
                  Sent);
    }
}

// A log's LF byte in a field is a glyph on the page like any other: only the
// row ends end lines, so every page is 25 lines and the field stays whole.
TEST_F(ConsoleTest, PlainPagesAndLinesShowALogsLineFeedAsItsGlyph)
{
    UseFakeTerminal(false);
    PutGlyphs("AB\nCD\r", 6);
    NewLine();
    const std::string lf = "\xe2\x97\x99";  // the glyph of 10
    EXPECT_EQ("AB" + lf + "CD\xe2\x99\xaa\n", Sent);
    FakeTerminal.Sent.clear();
    ClearWindow();
    MoveCursor(5, 3);
    PutGlyphs("AB\nCD", 5);
    for (int page = 0; page < 2; ++page) EXPECT_EQ(13, WaitKey());
    std::string page = std::string(2, '\n') + "    AB" + lf + "CD" + std::string(23, '\n');
    EXPECT_EQ(page + "\n" + page, Sent);
}

}  // namespace

// The lowest row that shows text of ours, as the prompt's row is found from
// it: a character in any column up to the device's width, or a blank in a
// colour of its own; a cell the device is not known to show does not count.
TEST_F(ConsoleTest, TheLowestRowWithTextCountsEveryKnownColumn)
{
    static Cell shown[kScreenRows][kScreenColumns];
    static bool known[kScreenRows][kScreenColumns];
    auto        reset = [] {
        for (int y = 0; y < kScreenRows; ++y)
            for (int x = 0; x < kScreenColumns; ++x) {
                shown[y][x] = Cell {};
                known[y][x] = true;
            }
    };
    reset();
    shown[2][0].Char = 'A';   // row 3, column 1
    shown[4][79].Char = 'Z';  // row 5, column 80 alone
    EXPECT_EQ(5, LowestRowWithText(shown, known, 1, kScreenRows, kScreenColumns));
    EXPECT_EQ(3, LowestRowWithText(shown, known, 1, kScreenRows, 79));  // a terminal 79 columns wide
    EXPECT_EQ(0, LowestRowWithText(shown, known, 4, 4, kScreenColumns));
    known[4][79] = false;
    EXPECT_EQ(3, LowestRowWithText(shown, known, 1, kScreenRows, kScreenColumns));
    shown[6][40].Colours.Background = 4;  // row 7: a red blank
    EXPECT_EQ(7, LowestRowWithText(shown, known, 1, kScreenRows, kScreenColumns));
    reset();
    EXPECT_EQ(0, LowestRowWithText(shown, known, 1, kScreenRows, kScreenColumns));
}
