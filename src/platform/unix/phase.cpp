// Where the run stands with the terminal: the phases and the one table of
// the moves between them. A signal handler moves the phase too (a stop, a
// resume, the end), so a move is one store of a sig_atomic_t.
#include "terminal.h"

namespace {

constexpr unsigned Bit(GlassPhase p) { return 1u << static_cast<int>(p); }

constexpr unsigned kFullScreens = Bit(GlassPhase::kFullScreen) | Bit(GlassPhase::kAlternate);

// For each phase, the phases it may be entered from.
constexpr unsigned kEnteredFrom[kPhaseCount] = {
    // kUntouched: back from a stop that came before any output or on a full
    // screen, which is taken over again at its next send
    Bit(GlassPhase::kStopped),
    // kLines: the first line of ours; back from a stop in the lines
    Bit(GlassPhase::kUntouched) | Bit(GlassPhase::kStopped),
    // kFullScreen, kAlternate: the first full screen, after lines or none
    Bit(GlassPhase::kUntouched) | Bit(GlassPhase::kLines),
    Bit(GlassPhase::kUntouched) | Bit(GlassPhase::kLines),
    // kStopped: Ctrl-Z in any phase that has the terminal
    Bit(GlassPhase::kUntouched) | Bit(GlassPhase::kLines) | kFullScreens | Bit(GlassPhase::kHandedOver),
    // kHandedOver: a report shown on the terminal; back from a stop during it
    Bit(GlassPhase::kUntouched) | Bit(GlassPhase::kLines) | kFullScreens | Bit(GlassPhase::kStopped),
    // kHandedBack: the end, from anywhere but itself
    ~Bit(GlassPhase::kHandedBack),
};

}  // namespace

bool PhaseMayGo(GlassPhase from, GlassPhase to)
{
    return (kEnteredFrom[static_cast<int>(to)] & Bit(from)) != 0;
}

GlassPhase CurrentPhase() { return static_cast<GlassPhase>(KnownTerminal.Phase); }

bool EnterPhase(GlassPhase to)
{
    GlassPhase from = CurrentPhase();
    if (!PhaseMayGo(from, to)) return false;
    if (to == GlassPhase::kStopped) KnownTerminal.BeforeStop = static_cast<int>(from);
    KnownTerminal.Phase = static_cast<int>(to);
    return true;
}

void ResumePhase()
{
    auto before = static_cast<GlassPhase>(KnownTerminal.BeforeStop);
    if (before == GlassPhase::kLines || before == GlassPhase::kHandedOver) EnterPhase(before);
    else EnterPhase(GlassPhase::kUntouched);
}

bool FullScreenShown()
{
    GlassPhase p = CurrentPhase();
    return p == GlassPhase::kFullScreen || p == GlassPhase::kAlternate;
}

bool PastFullScreen()
{
    GlassPhase p = CurrentPhase();
    return p == GlassPhase::kHandedOver || p == GlassPhase::kHandedBack;
}
