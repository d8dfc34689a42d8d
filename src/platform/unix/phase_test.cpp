// The phases of the run with the terminal: every move the table allows and
// refuses, a stop and its resume from each phase, and what a phase makes the
// device do.
#include "terminal.h"

#include <gtest/gtest.h>
#include <string>
#include "fakes/fake_terminal.h"

namespace {

using P = GlassPhase;

const char* Name(P p)
{
    static const char* const kNames[kPhaseCount] = { "untouched", "lines",       "full screen", "alternate",
                                                     "stopped",   "handed over", "handed back" };
    return kNames[static_cast<int>(p)];
}

class PhaseTest : public testing::Test {
protected:
    void SetUp() override { UseFakeTerminal(true); }
    void TearDown() override { UseSystemTerminal(); }
};

// The whole table, written out: a row per phase the run is in, a column per
// phase it goes to ('x': allowed).
TEST_F(PhaseTest, TheTableAllowsExactlyTheseMoves)
{
    // To:                   untouched lines full alt stopped over back
    const char* const kAllowed[kPhaseCount] = {
        "-xxxxxx",  // from untouched
        "--xxxxx",  // from lines
        "----xxx",  // from full screen
        "----xxx",  // from alternate
        "xx---xx",  // from stopped
        "----x-x",  // from handed over
        "-------",  // from handed back
    };
    for (int from = 0; from < kPhaseCount; ++from)
        for (int to = 0; to < kPhaseCount; ++to) {
            SCOPED_TRACE(std::string(Name(static_cast<P>(from))) + " to " + Name(static_cast<P>(to)));
            EXPECT_EQ(kAllowed[from][to] == 'x', PhaseMayGo(static_cast<P>(from), static_cast<P>(to)));
            KnownTerminal.Phase = from;
            EXPECT_EQ(kAllowed[from][to] == 'x', EnterPhase(static_cast<P>(to)));
            EXPECT_EQ(kAllowed[from][to] == 'x' ? to : from, KnownTerminal.Phase);
        }
}

// A stop and its resume: a full screen is taken over again at its next
// send, lines go on below the shell's, a report on the terminal goes on.
TEST_F(PhaseTest, AResumeGoesOnWhereTheStopCameFrom)
{
    const struct {
        P Before, After;
    } kCases[] = {
        { P::kUntouched, P::kUntouched },   { P::kLines, P::kLines },
        { P::kFullScreen, P::kUntouched },  { P::kAlternate, P::kUntouched },
        { P::kHandedOver, P::kHandedOver },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(Name(c.Before));
        KnownTerminal.Phase = static_cast<int>(c.Before);
        ASSERT_TRUE(EnterPhase(P::kStopped));
        ResumePhase();
        EXPECT_EQ(c.After, CurrentPhase());
    }
}

// The phase decides whether the device shows cells and what the hand-back
// undoes: nothing at all before the first byte of ours.
TEST_F(PhaseTest, ThePhaseDecidesWhatTheDeviceDoes)
{
    const struct {
        P           Phase;
        bool        ShowsCells;
        const char* HandBack;
    } kCases[] = {
        { P::kUntouched, true, "" },
        { P::kLines, true, "\x1b[0m\x1b[?25h" },
        { P::kFullScreen, true, "\x1b[0m\x1b[?25h" },
        { P::kAlternate, true, "\x1b[?1049l\x1b[0m\x1b[?25h" },
        { P::kStopped, true, "" },
        { P::kHandedOver, false, "\x1b[0m\x1b[?25h" },
        { P::kHandedBack, false, "" },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(Name(c.Phase));
        KnownTerminal.Phase = static_cast<int>(c.Phase);
        EXPECT_EQ(c.ShowsCells, DeviceShowsCells());
        FakeTerminal.Sent.clear();
        WriteHandBack(true);
        EXPECT_EQ(c.HandBack, FakeTerminal.Sent);
    }
}

// What the terminal takes, from TERM, TMUX, STY and the locale.
TEST(TerminalKindTest, TermTmuxAndStyDecideTheAlternateScreen)
{
    const char* const kTmux = "tmux-socket,1,0";
    const char* const kSty = "123.pts-0.host";
    const struct {
        const char *Term, *Tmux, *Sty;
        bool        Escapes, Alternate;
    } kCases[] = {
        { nullptr, nullptr, nullptr, false, false },        // no TERM: plain text
        { "", nullptr, nullptr, false, false },             //
        { "dumb", nullptr, nullptr, false, false },         // an editor's shell buffer
        { "vt100", nullptr, nullptr, true, false },         //
        { "linux", nullptr, nullptr, true, false },         // the Linux console
        { "xterm", nullptr, nullptr, true, true },          //
        { "xterm-256color", nullptr, kSty, true, true },    // xterm says what it is
        { "rxvt-unicode", nullptr, nullptr, true, true },   //
        { "tmux-256color", nullptr, nullptr, true, true },  //
        { "screen", nullptr, nullptr, true, false },        // GNU screen: altscreen may be off
        { "screen.xterm-256color", nullptr, kSty, true, false },
        { "screen", kTmux, nullptr, true, true },           // a tmux pane
        { "screen-256color", kTmux, nullptr, true, true },  //
        { "screen", kTmux, kSty, true, false },             // GNU screen inside tmux
        { "screen-256color", kTmux, kSty, true, false },    //
    };
    for (const auto& c : kCases)
        for (bool utf8 : { true, false }) {
            SCOPED_TRACE(testing::Message() << (c.Term ? c.Term : "(unset)") << (c.Tmux ? " TMUX" : "")
                                            << (c.Sty ? " STY" : "") << (utf8 ? " UTF-8" : " 8-bit"));
            TerminalKind kind = TerminalKindFrom(c.Term, c.Tmux, c.Sty, utf8);
            EXPECT_EQ(c.Escapes, kind.Escapes);
            EXPECT_EQ(c.Alternate, kind.Alternate);
            EXPECT_EQ(utf8, kind.Utf8);
        }
}

}  // namespace
