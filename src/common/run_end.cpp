// The run-time error report and the one way out of the process.
#include "run_end.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include "common/files.h"

namespace {

// What the rooms above registered for the end of the run.
struct RunEndHooks {
    ShutdownHook Shutdown = nullptr;
    BreakHook    BreakEnd = nullptr;
    void (*BeforeEnd)() = nullptr;
    const char* EndNote = nullptr;
};

RunEndHooks Hooks;

void ShutDown(bool report_failures)
{
    if (Hooks.Shutdown != nullptr) Hooks.Shutdown(report_failures);
}

[[noreturn]] void LeaveProcess(int status)
{
    std::fflush(stdout);
    // Nothing is left to clean up, and an exit that runs no more code cannot
    // fail on the way out (a run that ended for want of a descriptor, say).
    std::_Exit(status);
}

}  // namespace

void SetShutdown(ShutdownHook shut_down) { Hooks.Shutdown = shut_down; }

void SetBreakEnd(BreakHook end_on_break) { Hooks.BreakEnd = end_on_break; }

void SetBeforeEnd(void (*before_end)()) { Hooks.BeforeEnd = before_end; }

void SetEndNote(const char* note) { Hooks.EndNote = note; }

void RunBeforeEnd()
{
    void (*before_end)() = Hooks.BeforeEnd;
    Hooks.BeforeEnd = nullptr;  // once: an error it reports comes back through here
    if (before_end != nullptr) before_end();
}

void FormatRunTimeError(int number, ErrorPlace place, char out[40])
{
    std::snprintf(out, 40, "Runtime error %03d at %04X:%04X.", number % 1000,
                  static_cast<unsigned>(place >> 16), static_cast<unsigned>(place & 0xFFFF));
}

void RunTimeError(int number, ErrorPlace place)
{
    // What was written before this failure reaches the disk first; if that
    // fails, its error is the one reported.
    RunBeforeEnd();
    ShutDown(false);
    char line[40];
    FormatRunTimeError(number, place, line);
    // When standard output takes nothing (a full disk, a reader gone) the
    // report still reaches someone.
    bool written = std::fputs(line, stdout) >= 0 && std::fputc('\n', stdout) != EOF &&
                   std::fflush(stdout) == 0;
    if (!written) {
        std::fputs(line, stderr);
        std::fputc('\n', stderr);
    }
    LeaveProcess(number);
}

void EndBySignal(int sig)
{
    RunBeforeEnd();
    ShutDown(false);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    LeaveProcess(128 + sig);  // the signal was held back: its status all the same
}

void CheckFile(int error, ErrorPlace place)
{
    if (error == kFileBreak) {
        if (Hooks.BreakEnd != nullptr) Hooks.BreakEnd();
        ExitProgram(255);  // no console to write "^C" on
    }
    if (error != 0) RunTimeError(FileErrorNumber(error), place);
}

void ExitProgram(int status)
{
    RunBeforeEnd();
    ShutDown(true);  // a failure here still ends with the error report
    // After the console's last line; a note that cannot be written is lost.
    if (Hooks.EndNote != nullptr) {
        std::fputs(Hooks.EndNote, stderr);
        std::fputc('\n', stderr);
    }
    LeaveProcess(status);
}
