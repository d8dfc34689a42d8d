// Tests of the Unix screen output through the fake terminal, started as
// the program starts it: the escape bytes of colours and cursor moves, lines
// counted from the cursor's line, the take-over of a full screen, what is
// sent when, and the cells a small terminal cannot show.
#include "terminal.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "console/console.h"
#include "fakes/fake_terminal.h"

namespace {

const std::string& Sent = FakeTerminal.Sent;

class ScreenOutputTest : public testing::Test {
protected:
    void SetUp() override { UseFakeTerminal(true); }
    void TearDown() override { UseSystemTerminal(); }
};

TEST_F(ScreenOutputTest, GlyphsGoOutAsUtf8NeverAsControlBytes)
{
    PutGlyphs("\x1b[2J\a\b\n\r", 8);
    FlushScreen();
    EXPECT_EQ(std::string::npos, Sent.find("\x1b[2J"));
    EXPECT_NE(std::string::npos,
              Sent.find("\xe2\x86\x90[2J\xe2\x80\xa2\xe2\x97\x98\xe2\x97\x99\xe2\x99\xaa"));
}

TEST_F(ScreenOutputTest, PcColoursBecomeTheTerminalsColours)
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
        UseFakeTerminal(true);
        SetForeground(c.fg);
        SetBackground(c.bg);
        PutText("x");
        FlushScreen();
        EXPECT_NE(std::string::npos, Sent.find(std::string(c.sequence) + "x")) << Sent;
    }
}

// Lines go out at the terminal's cursor, which stands for the model's
// bottom row: moves count from the cursor's line, never from the screen's top.
TEST_F(ScreenOutputTest, LinesGoOutRelativeToTheCursorsLine)
{
    // A row above the cursor's line may be the user's until a line end of
    // ours brought it onto the glass.
    MoveCursor(1, 24);
    PutText("ABOVE");
    FlushScreen();
    EXPECT_EQ("", Sent);
    MoveCursor(1, 25);
    PutText("HELLO WORLD");
    EXPECT_EQ("", Sent);  // nothing goes out before a flush
    FlushScreen();
    EXPECT_EQ("\r\x1b[0mHELLO WORLD", Sent);
    FakeTerminal.Sent.clear();
    MoveCursor(1, 25);
    PutText("HELLO THERE");
    FlushScreen();
    EXPECT_EQ("\r\x1b[6CTHERE", Sent);  // only what changed
    FakeTerminal.Sent.clear();
    FlushScreen();
    EXPECT_EQ("", Sent);
    NewLine();
    PutText("next");
    MoveCursor(1, 24);
    PutText("J");
    FlushScreen();
    // A line end from the cursor's line; a row above is reached from there.
    EXPECT_EQ("\r\n\x1b[1AJ\x1b[1B\rnext" + std::string(76, ' '), Sent);
    FakeTerminal.Sent.clear();
    ShutDownConsole(true);
    // The prompt on a line of its own below ours.
    EXPECT_EQ("\x1b[0m\r\n\x1b[?25h", Sent);
}

// The first full screen brings its rows in below the user's text, with
// index from the cursor's line, or takes the alternate screen; the cursor is
// hidden while the cells change.
TEST_F(ScreenOutputTest, AFullScreenTakesTheTerminalOverWithoutAskingWhereItsCursorIs)
{
    struct Case {
        const char* term;
        std::string start;
    };
    std::string feeds = "\x1b[0m\r";
    for (int i = 0; i < 25; ++i)
        feeds += "\x1b"
                 "D";
    const Case kCases[] = {
        { "vt100", feeds + "\x1b[?25l" },
        { "xterm-256color", "\x1b[0m\x1b[?1049h\x1b[?25l" },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.term);
        StartFakeConsole(true, c.term, true);
        FakeTerminal.Sent.clear();
        ClearWindow();
        FlushScreen();
        EXPECT_EQ(c.start, Sent.substr(0, c.start.size()));
        EXPECT_EQ(std::string::npos, Sent.find("\x1b[6n"));
    }
}

TEST_F(ScreenOutputTest, DirectWritesSendOnlyWhatChangedWhenFlushed)
{
    ClearWindow();
    MoveCursor(1, 1);
    PutText("HELLO WORLD");
    FlushScreen();
    EXPECT_NE(std::string::npos, Sent.find("HELLO WORLD"));
    FakeTerminal.Sent.clear();
    MoveCursor(1, 1);
    PutText("HELLO THERE");
    FlushScreen();
    EXPECT_EQ(std::string::npos, Sent.find("HELLO"));
    EXPECT_NE(std::string::npos, Sent.find("\x1b[1;7H\x1b[0;37;40mTHERE"));
    FakeTerminal.Sent.clear();
    FlushScreen();
    EXPECT_EQ("", Sent);
}
TEST_F(ScreenOutputTest, CharacterWritesSendEachCharacterAtOnce)
{
    Console.DirectWrites = false;
    PutText("A");
    EXPECT_NE(std::string::npos, Sent.find('A'));
    PutText("B");
    EXPECT_NE(std::string::npos, Sent.find('B'));
}

TEST_F(ScreenOutputTest, BothPathsLeaveTheSameScreen)
{
    Cell direct[kScreenRows][kScreenColumns];
    for (bool direct_writes : { true, false }) {
        UseFakeTerminal(true);
        Console.DirectWrites = direct_writes;
        ClearWindow();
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
                EXPECT_EQ(KnownTerminal.Shown[y][x].Char, Screen[y][x].Char);
            }
    }
}

// A full screen shows what fits; lines in the user's terminal go on at its
// cursor's line, which is always on it.
TEST_F(ScreenOutputTest, ACellBeyondASmallTerminalIsNotSent)
{
    for (bool full_screen : { true, false }) {
        SCOPED_TRACE(full_screen ? "full screen" : "lines");
        FakeTerminal.Rows = 10;
        FakeTerminal.Columns = 40;
        StartFakeConsole(true, "vt100", true);
        if (full_screen) ClearWindow();
        MoveCursor(1, full_screen ? 20 : 25);
        PutText("LOW");
        MoveCursor(45, 1);
        PutText("WIDE");
        FlushScreen();
        EXPECT_EQ(full_screen, Sent.find("LOW") == std::string::npos);
        EXPECT_EQ(std::string::npos, Sent.find("WIDE"));
    }
}

}  // namespace
