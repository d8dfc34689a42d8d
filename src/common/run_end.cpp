// The run-time error report and the one end sequence every way out takes.
#include "run_end.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include "common/files.h"

namespace {

// What the rooms above registered for the end of the run, and how far the
// end has come.
struct RunEndState {
    ShutdownHook Shutdown = nullptr;
    BreakHook    BreakEnd = nullptr;
    void (*BeforeEnd)() = nullptr;
    void (*LastScreen)() = nullptr;
    EndStep Step = EndStep::Running;
    // The error being reported, once one is (Number 0: none).
    int         Number = 0;
    ErrorPlace  Place {};
    const char* EndNote = nullptr;  // for standard error, after the hand-back
};

RunEndState End;

void ShutDown(bool report_failures)
{
    if (End.Shutdown != nullptr) End.Shutdown(report_failures);
}

// Takes the end on to the hand-back from wherever it stands. With
// report_failures a failed last byte of the console ends the run with its
// error report, which comes back in here and finds the step under way. Only
// this function and RunBeforeEnd move End.Step.
void WalkEndSteps(bool report_failures)
{
    RunBeforeEnd();
    // Under way here means its own write failed: the file keeps what reached it.
    if (End.Step == EndStep::MakingReportWhole) End.Step = EndStep::ReportWhole;
    if (End.Step == EndStep::ReportWhole) {
        // The way out's own last change to the screen, once; a Ctrl-C or a
        // failure there comes back in at this step with nothing left to show.
        void (*last_screen)() = End.LastScreen;
        End.LastScreen = nullptr;
        if (last_screen != nullptr) last_screen();
        End.Step = EndStep::HandingBack;
        ShutDown(report_failures);
    } else if (End.Step == EndStep::HandingBack) {
        ShutDown(false);  // a last byte failed: the terminal is put back without a word
    }
    End.Step = EndStep::HandedBack;
}

[[noreturn]] void LeaveProcess(int status)
{
    std::fflush(stdout);
    // Nothing is left to clean up, and an exit that runs no more code cannot
    // fail on the way out (a run that ended for want of a descriptor, say).
    std::_Exit(status);
}

}  // namespace

void SetShutdown(ShutdownHook shut_down) { End.Shutdown = shut_down; }

void SetBreakEnd(BreakHook end_on_break) { End.BreakEnd = end_on_break; }

void SetBeforeEnd(void (*before_end)()) { End.BeforeEnd = before_end; }

void SetLastScreen(void (*last_screen)()) { End.LastScreen = last_screen; }

void SetEndNote(const char* note) { End.EndNote = note; }

void RunBeforeEnd()
{
    if (End.Step != EndStep::Running) return;
    End.Step = EndStep::MakingReportWhole;
    void (*before_end)() = End.BeforeEnd;
    End.BeforeEnd = nullptr;
    if (before_end != nullptr) before_end();
    End.Step = EndStep::ReportWhole;
}

void FormatRunTimeError(int number, ErrorPlace place, char out[40])
{
    std::snprintf(out, 40, "Runtime error %03d at %04X:%04X.", number % 1000,
                  static_cast<unsigned>(place >> 16), static_cast<unsigned>(place & 0xFFFF));
}

void RunTimeError(int number, ErrorPlace place)
{
    // What was written before this failure reaches the disk first; if that
    // fails, its error is the one reported. A failure of the screen's last
    // change on the way out of an error is not: the first error stands.
    if (End.Number != 0 && End.Step >= EndStep::ReportWhole) {
        number = End.Number;
        place = End.Place;
    }
    End.Number = number;
    End.Place = place;
    WalkEndSteps(false);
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
    WalkEndSteps(false);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    LeaveProcess(128 + sig);  // the signal was held back: its status all the same
}

void EndByBreak()
{
    if (End.BreakEnd != nullptr) End.BreakEnd();
    ExitProgram(255);  // no console to write "^C" on
}

void CheckFile(int error, ErrorPlace place)
{
    if (error == kFileBreak) EndByBreak();
    if (error != 0) RunTimeError(FileErrorNumber(error), place);
}

void ExitProgram(int status)
{
    WalkEndSteps(true);  // a failure here still ends with the error report
    // After the console's last line; a note that cannot be written is lost.
    if (End.EndNote != nullptr) {
        std::fputs(End.EndNote, stderr);
        std::fputc('\n', stderr);
    }
    LeaveProcess(status);
}
