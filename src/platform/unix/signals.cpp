// The signals the run acts on: Ctrl-C, a stop and its resume, a resize, and
// every signal whose default ends the process, which first hands the
// terminal back. A signal the caller left ignored (nohup, a script's
// "cmd &") stays ignored.
#include "terminal.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include "common/files.h"

namespace {

volatile sig_atomic_t RedrawRequested = 0;  // resumed or resized
volatile sig_atomic_t Resumed = 0;          // continued after a stop

void WakeWaits()
{
    int saved_errno = errno;
    if (Modes.WakeFds[1] >= 0) {
        ssize_t ignored = write(Modes.WakeFds[1], "", 1);
        (void)ignored;
    }
    errno = saved_errno;
}

void OnBreak(int)
{
    if (BreakRequested < 2) BreakRequested = BreakRequested + 1;
    // The run ends now: its "^C" and hand-back must not wait for ever on a
    // reader that takes nothing.
    if (Modes.OutputStuck == 0) Modes.OutputStuck = 1;
    StartEndBound();
    WakeWaits();
}

void OnRedraw(int)
{
    RedrawRequested = 1;
    WakeWaits();
}

void CatchSignal(int sig, void (*handler)(int))
{
    struct sigaction before;
    if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) return;
    struct sigaction sa = {};
    sa.sa_handler = handler;  // no SA_RESTART: a wait must wake up
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

void OnSuspend(int)
{
    int saved_errno = errno;
    // The shell's "Stopped" line goes below our output, on the normal screen.
    WriteHandBack(false);
    LeaveRawMode();
    EnterPhase(GlassPhase::kStopped);
    signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);
    // Here again after SIGCONT.
    CatchSignal(SIGTSTP, OnSuspend);
    ResumePhase();
    Resumed = 1;
    RedrawRequested = 1;
    WakeWaits();
    errno = saved_errno;
}

void OnTerminate(int sig)
{
    // The held report blocks, then the terminal handed back, then the signal's end.
    WriteHeldOutput();
    StartEndBound();
    WriteHandBack(true);
    LeaveRawMode();
    EnterPhase(GlassPhase::kHandedBack);
    signal(sig, SIG_DFL);
    raise(sig);
}

// Every signal whose default ends the process gives the terminal back first.
// The faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT) keep their
// default and stay the sanitizers': after one, no state is to be trusted.
const int kEndingSignals[] = {
    SIGTERM,   SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGSYS,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// Kept open to the end of the process: a handler may still write to it.
void OpenWakePipe()
{
    if (Modes.WakeFds[0] >= 0) return;
    if (pipe(Modes.WakeFds) != 0) {
        Modes.WakeFds[0] = Modes.WakeFds[1] = -1;
        return;
    }
    for (int fd : Modes.WakeFds) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

}  // namespace

void CatchSignals(bool keyboard, bool terminal)
{
    OpenWakePipe();
    CatchSignal(SIGINT, OnBreak);
    for (int sig : kEndingSignals) CatchSignal(sig, OnTerminate);
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) CatchSignal(sig, OnTerminate);
#endif
    signal(SIGPIPE, SIG_IGN);
    // Over the file-size limit a write fails with EFBIG instead, and the run
    // ends with the disk-write error report.
    signal(SIGXFSZ, SIG_IGN);
    // The keyboard's modes change only once keys are to be read: a report,
    // the usage screen or a pipe never touch them, so a pager's modes stay
    // its own and a background run does not stop.
    if (keyboard) {
        CatchSignal(SIGTSTP, OnSuspend);
        CatchSignal(SIGCONT, OnRedraw);
    }
    if (terminal) CatchSignal(SIGWINCH, OnRedraw);
}

void ReleaseSignals()
{
    for (int sig : { SIGTSTP, SIGCONT, SIGWINCH }) {
        struct sigaction before;
        if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) signal(sig, SIG_DFL);
    }
}

bool RedrawPending() { return RedrawRequested != 0; }

bool TakeRedrawRequest()
{
    bool pending = RedrawRequested != 0;
    RedrawRequested = 0;
    return pending;
}

bool TakeResume()
{
    bool resumed = Resumed != 0;
    Resumed = 0;
    return resumed;
}

void RequestRedraw() { RedrawRequested = 1; }

void ForgetRedraw()
{
    RedrawRequested = 0;
    Resumed = 0;
}
