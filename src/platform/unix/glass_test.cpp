// The Unix back end held against a virtual terminal: after every send the
// terminal shows display memory, cell by cell with its colours, on both
// output paths, at several sizes, starting rows and across resizes; the
// user's lines go into the scrollback and the hand-back leaves the prompt a
// row of its own.
#include "terminal.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "console/console.h"
#include "fakes/fake_terminal.h"
#include "fakes/vterm_glass.h"

namespace {

struct Size {
    int Rows, Columns;
};
const Size kSizes[] = { { 25, 80 }, { 20, 60 }, { 40, 100 }, { 43, 132 } };

class GlassTest : public testing::Test {
protected:
    void TearDown() override { StopVirtualTerminal(); }

    // A terminal named term showing `user_lines` lines of the user's, the
    // cursor on the line below them, the console started on it.
    void Start(Size size, int user_lines, bool direct, bool utf8 = true, const char* term = "vt100")
    {
        UseVirtualTerminal(size.Rows, size.Columns, utf8, term);
        for (int i = 1; i <= user_lines; ++i) FeedVirtualTerminal("user line " + std::to_string(i) + "\r\n");
        Console.DirectWrites = direct;
    }

    // Each step, then a send; after it the terminal must show display memory.
    void RunSteps(const std::vector<std::function<void()>>& steps)
    {
        for (size_t i = 0; i < steps.size(); ++i) {
            steps[i]();
            FlushScreen();
            std::string mismatch = GlassMismatch();
            ASSERT_EQ("", mismatch) << "after step " << i;
        }
    }
};

// Every code, in every colour pair, through both kinds of write.
void AllCodes()
{
    char codes[256];
    for (int i = 0; i < 256; ++i) codes[i] = static_cast<char>(i);
    for (int i = 0; i < 256; i += 32) {
        SetForeground(i / 8 % 32);
        SetBackground(i / 16);
        PutGlyphs(codes + i, 32);
    }
    PutText(codes + 32, 96);
}

std::vector<std::function<void()>> FullScreenSteps()
{
    return {
        [] {
            ClearWindow();
            PutText("in the start-up colours");
        },
        [] {
            MoveCursor(23, 2);
            HighlightColours();
            PutText("SES");
            NormalColours();
            PutText("sion ");
        },
        [] {
            MoveCursor(2, 3);
            for (int x = 2; x <= 79; ++x) PutChar(205);
            for (int y = 4; y <= 21; ++y) {
                MoveCursor(2, y);
                PutChar(186);
                MoveCursor(79, y);
                PutChar(186);
            }
        },
        [] {
            SetWindow(3, 4, 78, 21);
            InverseColours();
            PutText("INVERSE ACROSS THE WHOLE WINDOW ROW");
            NewLine();
            NormalColours();
        },
        [] {
            SetWindow(3, 10, 78, 21);
            MoveCursor(6, 2);
            AllCodes();
        },
        [] {
            PutText("wrapping at the window's edge and scrolling only the "
                    "window\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
        },
        [] {
            SetForeground(30);
            PutText("blinking yellow");
            NormalColours();
        },
        [] {
            SetWindow(1, 1, 80, 25);
            MoveCursor(1, 25);
            PutText("a full-width scroll at the bottom\r\n");
        },
        [] {
            MoveCursor(80, 24);
            PutText("xy");
        },  // the last column, then a wrap
        [] {
            MoveCursor(1, 23);
            NewLine();
        },  // where a run leaves the cursor
    };
}

TEST_F(GlassTest, AFullScreenShowsDisplayMemoryAfterEverySend)
{
    for (const Size& size : kSizes)
        for (bool direct : { true, false })
            for (int user_lines : { 0, 11, size.Rows - 1 }) {
                SCOPED_TRACE(testing::Message()
                             << size.Columns << "x" << size.Rows << (direct ? " -O D" : " -O T") << ", "
                             << user_lines << " lines before");
                Start(size, user_lines, direct);
                RunSteps(FullScreenSteps());
                // Every line the user had on the terminal went up into the scrollback.
                std::vector<std::string> expected;
                for (int i = 1; i <= user_lines; ++i) expected.push_back("user line " + std::to_string(i));
                std::vector<std::string> kept(VirtualScrollback.begin(),
                                              VirtualScrollback.begin() +
                                                  std::min(VirtualScrollback.size(), expected.size()));
                EXPECT_EQ(expected, kept);
                StopVirtualTerminal();
            }
}

// Where the locale takes no UTF-8 the terminal may be an 8-bit one, for which
// bytes 0x80-0x9F are controls: no byte above 127 goes out, the frame comes
// from the line-drawing set, and the terminal is left in its own set.
TEST_F(GlassTest, AnEightBitTerminalGetsOnlyAsciiAndTheLineDrawingSet)
{
    for (bool direct : { true, false }) {
        SCOPED_TRACE(direct ? "-O D" : "-O T");
        Start({ 25, 80 }, 3, direct, false);
        RunSteps(FullScreenSteps());
        EXPECT_EQ(std::string::npos, FakeTerminal.Sent.find_first_of(
                                         std::string("\x80\x90\x9b\x9d\x9f\xa0\xc9\xcd\xe2\xff", 10)));
        for (char c : FakeTerminal.Sent) ASSERT_EQ(0, static_cast<unsigned char>(c) & 0x80);
        std::string line;
        for (int x = 2; x <= 79; ++x) line += "\u2500";
        int lined = 0;  // the double line drawn as the set's line (the screen has scrolled since)
        for (int y = 1; y <= 25; ++y) lined += VirtualRow(y) == " " + line ? 1 : 0;
        EXPECT_EQ(1, lined);
        ShutDownConsole(true);
        FeedVirtualTerminal("qx");
        int x, y;
        VirtualCursor(&x, &y);
        EXPECT_EQ("qx", VirtualRow(y));  // plain letters again, not lines
        StopVirtualTerminal();
    }
}

// A terminal with an alternate screen: the live screen is drawn there and
// the user's lines stay on the normal one; the hand-back writes the last
// screen into the normal one below them, the user's lines going up into the
// scrollback in order, on a UTF-8 terminal and an 8-bit one alike.
TEST_F(GlassTest, TheAlternateScreenLeavesTheUsersLinesAndTheLastScreenBelowThem)
{
    for (bool utf8 : { true, false }) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "8-bit");
        Start({ 25, 80 }, 7, true, utf8, "xterm-256color");
        RunSteps(FullScreenSteps());
        EXPECT_TRUE(VirtualScrollback.empty());  // nothing of the user's touched yet
        std::vector<std::string> shown;
        for (int y = 1; y <= 25; ++y) shown.push_back(VirtualRow(y));
        ShutDownConsole(true);
        std::vector<std::string> all = VirtualScrollback;
        for (int y = 1; y <= 25; ++y) all.push_back(VirtualRow(y));
        // The user's lines, the empty line the cursor stood on, then the last
        // screen row for row, then only blank rows.
        ASSERT_LE(8u + 25u, all.size());
        for (int i = 1; i <= 7; ++i) EXPECT_EQ("user line " + std::to_string(i), all[i - 1]);
        EXPECT_EQ("", all[7]);
        EXPECT_EQ(shown, std::vector<std::string>(all.begin() + 8, all.begin() + 8 + 25));
        for (size_t i = 8 + 25; i < all.size(); ++i) EXPECT_EQ("", all[i]);
        StopVirtualTerminal();
    }
}

TEST_F(GlassTest, AFullScreenSurvivesResizes)
{
    for (bool direct : { true, false }) {
        SCOPED_TRACE(direct ? "-O D" : "-O T");
        Start({ 25, 80 }, 5, direct);
        std::vector<std::function<void()>> steps = FullScreenSteps();
        steps.resize(5);
        for (const Size& size :
             { Size { 20, 70 }, Size { 43, 132 }, Size { 20, 60 }, Size { 40, 100 }, Size { 25, 80 } })
            steps.push_back([size] { ResizeVirtualTerminal(size.Rows, size.Columns); });
        steps.push_back([] {
            MoveCursor(6, 3);
            PutText("after the resizes");
        });
        RunSteps(steps);
        StopVirtualTerminal();
    }
}

// Lines written into the user's scrolling terminal, as the usage screen and
// the report notice are: what we wrote shows, the user's lines above stay
// (or went into the scrollback), and the prompt gets the row below.
// With no full screen up a resize leaves the lines to the terminal: the
// user's lines and ours stay.
TEST_F(GlassTest, AResizeWithNoFullScreenPaintsOnlyOurLines)
{
    for (bool direct : { true, false }) {
        SCOPED_TRACE(direct ? "-O D" : "-O T");
        Start({ 25, 80 }, 4, direct);
        RunSteps({
            [] {
                NewLine();
                PutText("a line of ours");
                InverseColours();
                PutText(" NAME ");
                NormalColours();
                NewLine();
            },
            [] { ResizeVirtualTerminal(25, 100); },
            [] { ResizeVirtualTerminal(30, 100); },
            [] { ResizeVirtualTerminal(30, 80); },
        });
        for (int i = 1; i <= 4; ++i) EXPECT_EQ("user line " + std::to_string(i), VirtualRow(i));
        EXPECT_EQ("a line of ours NAME", VirtualRow(6));
        StopVirtualTerminal();
    }
}

// In a terminal taller than the screen, lines written at the screen's last
// row scroll the whole terminal, so no line is lost: every line, the user's
// and ours, is still there in order, on the glass or in the scrollback.
TEST_F(GlassTest, LinesAtTheBottomOfATallTerminalScrollAllOfItIntoTheScrollback)
{
    for (bool direct : { true, false }) {
        SCOPED_TRACE(direct ? "-O D" : "-O T");
        Start({ 40, 80 }, 30, direct);
        std::vector<std::function<void()>> steps;
        for (int i = 1; i <= 10; ++i)
            steps.push_back([i] {
                PutText(("line " + std::to_string(i) + " of ours").c_str());
                NewLine();
            });
        RunSteps(steps);
        std::vector<std::string> expected, kept;
        for (int i = 1; i <= 30; ++i) expected.push_back("user line " + std::to_string(i));
        for (int i = 1; i <= 10; ++i) expected.push_back("line " + std::to_string(i) + " of ours");
        for (const std::string& line : VirtualScrollback)
            if (!line.empty()) kept.push_back(line);
        for (int y = 1; y <= 40; ++y)
            if (!VirtualRow(y).empty()) kept.push_back(VirtualRow(y));
        EXPECT_EQ(expected, kept);
        StopVirtualTerminal();
    }
}

TEST_F(GlassTest, LinesInTheUsersTerminalShowAndLeaveThePromptARowOfItsOwn)
{
    for (const Size& size : kSizes)
        for (bool direct : { true, false })
            for (int lines : { 1, 12, 30 }) {
                SCOPED_TRACE(testing::Message() << size.Columns << "x" << size.Rows
                                                << (direct ? " -O D" : " -O T") << ", " << lines << " lines");
                Start(size, 3, direct);
                std::vector<std::function<void()>> steps;
                steps.push_back([] { NewLine(); });
                for (int i = 1; i <= lines; ++i)
                    steps.push_back([i] {
                        PutText(("line " + std::to_string(i) + " of ours").c_str());
                        if (i % 5 == 0) {
                            InverseColours();
                            PutText(" NAME ");
                            NormalColours();
                        }
                        NewLine();
                    });
                RunSteps(steps);
                ShutDownConsole(true);
                int x, y;
                VirtualCursor(&x, &y);
                EXPECT_EQ(1, x);
                EXPECT_EQ("", VirtualRow(y));
                EXPECT_EQ(0u, VirtualRow(y - 1).find("line " + std::to_string(lines) + " of ours"));
                if (lines < 12) {
                    EXPECT_EQ("user line 3", VirtualRow(y - lines - 2));
                }
                // Every line was seen: the terminal scrolled, a short one too,
                // and what left its top is in the scrollback, in order.
                std::vector<std::string> all = VirtualScrollback;
                for (int row = 1; row < y; ++row) all.push_back(VirtualRow(row));
                std::vector<std::string> ours;
                for (const std::string& line : all)
                    if (line.find(" of ours") != std::string::npos) ours.push_back(line);
                ASSERT_EQ(static_cast<size_t>(lines), ours.size());
                for (int i = 1; i <= lines; ++i)
                    EXPECT_EQ(0u, ours[i - 1].find("line " + std::to_string(i) + " of ours"));
                StopVirtualTerminal();
            }
}

// A line end sent while the cursor stands on a row above the cursor's line
// goes from the cursor's line, and what follows is placed from there.
TEST_F(GlassTest, ALineEndFromARowAboveTheCursorsLineKeepsTheRowsInPlace)
{
    for (const Size& size : { Size { 25, 80 }, Size { 40, 132 } })
        for (bool direct : { true, false }) {
            SCOPED_TRACE(testing::Message()
                         << size.Columns << "x" << size.Rows << (direct ? " -O D" : " -O T"));
            Start(size, 3, direct);
            RunSteps({
                [] {
                    PutText("first");
                    NewLine();
                },
                [] {
                    MoveCursor(1, 24);
                    PutText("upper");
                },
                [] {
                    MoveCursor(1, 25);
                    NewLine();
                    PutText("lower");
                },
                [] {
                    NewLine();
                    PutText("last");
                },
            });
            StopVirtualTerminal();
        }
}

}  // namespace
