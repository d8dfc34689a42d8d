// The Unix terminal's byte seam faked.
#include "fake_terminal.h"

#include <sys/time.h>
#include <csignal>
#include <cstdlib>
#include "console/console.h"
#include "platform/unix/terminal.h"

FakeTerminalState FakeTerminal;

namespace {

int FakeWrite(const char* bytes, size_t count)
{
    if (FakeTerminal.WriteError != 0) return FakeTerminal.WriteError;
    FakeTerminal.Sent.append(bytes, count);
    return 0;
}

// A wait with a timeout ends without a byte; one without finds no keyboard.
int FakeReadByte(unsigned char* out, int timeout_ms)
{
    if (FakeTerminal.TypedAt == FakeTerminal.Typed.size()) return timeout_ms < 0 ? kNoKeyboard : kNoByte;
    *out = static_cast<unsigned char>(FakeTerminal.Typed[FakeTerminal.TypedAt++]);
    return 0;
}

int FakeSize(int* rows, int* columns)
{
    *rows = FakeTerminal.Rows;
    *columns = FakeTerminal.Columns;
    return 0;
}

bool FakeWriteBounded(const char* bytes, size_t count) { return Terminal.Write(bytes, count) == 0; }

bool FakeIsTerminal() { return FakeTerminal.IsTerminal; }

int NoKeyboard() { return -1; }

}  // namespace

void StartFakeConsole(bool is_terminal, const char* term, bool utf8)
{
    FakeTerminal.IsTerminal = is_terminal;
    Terminal.IsTerminal = FakeIsTerminal;
    Terminal.OpenKeyboard = NoKeyboard;
    Terminal.WriteBounded = FakeWriteBounded;
    setenv("TERM", term, 1);
    unsetenv("TMUX");
    unsetenv("STY");
    setenv("LC_ALL", utf8 ? "C.UTF-8" : "C", 1);
    ResetConsole();
    // The start catches the signals that end a run; the test process's own
    // (a fuzzer's timeouts, its Ctrl-C) are put back after it. They wait
    // meanwhile: one that came during the start would find the run's handler
    // and end the process. Only the classic signals are named, which halves
    // the calls of every start. The mask holds this thread only; the fuzzer's
    // timer, whose signal another thread of its own may take, is paused.
    static struct sigaction before[NSIG];
    sigset_t                all, mask;
    struct itimerval        paused = {}, timer;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &mask);
    setitimer(ITIMER_REAL, &paused, &timer);
    for (int sig = 1; sig < SIGRTMIN; ++sig) sigaction(sig, nullptr, &before[sig]);
    StartConsole();
    for (int sig = 1; sig < SIGRTMIN; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP) sigaction(sig, &before[sig], nullptr);
    setitimer(ITIMER_REAL, &timer, nullptr);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
}

void UseFakeTerminal(bool is_terminal)
{
    FakeTerminal = FakeTerminalState {};
    Terminal = TerminalPort {
        FakeWrite, FakeReadByte, FakeSize, FakeIsTerminal, NoKeyboard, FakeWriteBounded
    };
    StartFakeConsole(is_terminal, "vt100", true);
}

void UseSystemTerminal()
{
    Terminal = kUnixTerminal;
    KnownTerminal.IsTerminal = false;
    ResetConsole();
}

void TypeKeys(const std::string& bytes)
{
    FakeTerminal.Typed = bytes;
    FakeTerminal.TypedAt = 0;
}
