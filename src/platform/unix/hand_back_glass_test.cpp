// The hand-back held against a virtual terminal: a signal's while the first
// screen is on its way, and a stop's with the resume after it.
#include "terminal.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "console/console.h"
#include "fakes/fake_terminal.h"
#include "fakes/vterm_glass.h"

namespace {

class HandBackGlassTest : public testing::Test {
protected:
    void TearDown() override { StopVirtualTerminal(); }

    // An 80x25 terminal named term showing `user_lines` lines of the
    // user's, the cursor on the line below them, the console started on it.
    void Start(int user_lines, bool utf8, const char* term)
    {
        UseVirtualTerminal(25, 80, utf8, term);
        for (int i = 1; i <= user_lines; ++i) FeedVirtualTerminal("user line " + std::to_string(i) + "\r\n");
    }

    // Each step, then a send; after it the terminal must show display memory.
    void RunSteps(const std::vector<std::function<void()>>& steps)
    {
        for (size_t i = 0; i < steps.size(); ++i) {
            steps[i]();
            FlushScreen();
            ASSERT_EQ("", GlassMismatch()) << "after step " << i;
        }
    }
};

// The first screen: the title, a frame's top line.
std::vector<std::function<void()>> FirstScreen()
{
    return {
        [] {
            ClearWindow();
            PutText("in the start-up colours");
        },
        [] {
            MoveCursor(2, 3);
            for (int x = 2; x <= 79; ++x) PutChar(205);
        },
    };
}

// A signal that ends the run while the first screen is still on its way
// (a terminal that takes it slowly): the handler's hand-back undoes every
// change made so far. The alternate screen is left, the user's lines on the
// normal one as they were; the terminal's own character set is back, on an
// 8-bit terminal cut inside a run of lines.
namespace cut {
size_t Bytes;
bool   Done;
int (*Pass)(const char*, size_t);

int Write(const char* bytes, size_t count)
{
    if (Done) return Pass(bytes, count);
    Done = true;
    Pass(bytes, count < Bytes ? count : Bytes);
    WriteHandBack(true);  // as the handler of SIGTERM does
    return 0;
}
}  // namespace cut

TEST_F(HandBackGlassTest, AHandBackWhileTheFirstScreenGoesOutUndoesItsChanges)
{
    auto first_screen = [] {
        for (const auto& step : FirstScreen()) step();
    };
    for (const char* term : { "xterm-256color", "linux" })
        for (bool utf8 : { true, false }) {
            SCOPED_TRACE(testing::Message() << term << (utf8 ? " UTF-8" : " 8-bit"));
            // Where the cut falls: inside the screen's first run of lines.
            Start(3, utf8, term);
            first_screen();
            FlushScreen();
            size_t at = FakeTerminal.Sent.find(utf8 ? "\xe2\x95\x90" : "\x1b(0");
            ASSERT_NE(std::string::npos, at);
            StopVirtualTerminal();
            Start(3, utf8, term);
            cut::Bytes = at + 9;
            cut::Done = false;
            cut::Pass = Terminal.Write;
            Terminal.Write = cut::Write;
            first_screen();
            FlushScreen();
            if (std::string(term) == "xterm-256color") {
                for (int i = 1; i <= 3; ++i) EXPECT_EQ("user line " + std::to_string(i), VirtualRow(i));
            }
            FeedVirtualTerminal("\r\nqx");
            int x, y;
            VirtualCursor(&x, &y);
            EXPECT_EQ("qx", VirtualRow(y));  // letters, not lines
            StopVirtualTerminal();
        }
}

// A stop and a resume of a full screen, at several starting rows and before
// the first paint too: the hand-back at the stop leaves the shell a line of
// its own; the shell's lines written meanwhile stay (on the normal screen,
// or in the scrollback above the screen drawn again); after the resume the
// terminal shows display memory again. The steps are those of the stop's
// handler, without the stop itself.
TEST_F(HandBackGlassTest, AStopAndAResumeKeepTheShellsLinesAndPaintTheScreenAgain)
{
    for (const char* term : { "vt100", "xterm-256color" })
        for (int user_lines : { 0, 7, 24 })
            for (bool painted : { true, false }) {
                SCOPED_TRACE(testing::Message() << term << ", " << user_lines << " lines before"
                                                << (painted ? "" : ", stopped before the first paint"));
                Start(user_lines, true, term);
                std::vector<std::function<void()>> steps = FirstScreen();
                if (painted) RunSteps(steps);
                WriteHandBack(false);
                ASSERT_TRUE(EnterPhase(GlassPhase::kStopped));
                FeedVirtualTerminal("[1]+  Stopped\r\n$ echo meanwhile\r\nmeanwhile\r\n$ fg\r\n");
                ResumePhase();
                RequestRedraw();
                if (!painted) RunSteps(steps);
                RunSteps({ [] {
                    MoveCursor(6, 3);
                    PutText("after the resume");
                } });
                std::vector<std::string> all = VirtualScrollback;
                for (int y = 1; y <= 25; ++y) all.push_back(VirtualRow(y));
                if (std::string(term) == "vt100") {
                    // Above the screen drawn again, in order.
                    auto at = std::find(all.begin(), all.end(), "[1]+  Stopped");
                    ASSERT_NE(all.end(), at);
                    ASSERT_LT(at + 3, all.end());
                    EXPECT_EQ("$ echo meanwhile", at[1]);
                    EXPECT_EQ("meanwhile", at[2]);
                    EXPECT_EQ("$ fg", at[3]);
                }
                ShutDownConsole(true);
                if (std::string(term) != "vt100") {
                    // On the normal screen, where the shell wrote them.
                    all = VirtualScrollback;
                    for (int y = 1; y <= 25; ++y) all.push_back(VirtualRow(y));
                    EXPECT_NE(all.end(), std::find(all.begin(), all.end(), "meanwhile"));
                }
                StopVirtualTerminal();
            }
}

}  // namespace
