// The end of the run: whichever way out starts it, and wherever a failure
// on the way comes back in, the report is made whole first, then the
// screen's last change, then the console's last bytes and the hand-back,
// each once; the status and error report are those of the way out, or of
// the first error.
#include "common/run_end.h"

#include <csignal>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

// What each step did, in order, on standard error (a death test sees it).
void Say(const char* what)
{
    std::fputs(what, stderr);
    std::fflush(stderr);
}

// How the registered steps behave in one case.
enum class Fault { None, ReportFails, ScreenFails, LastBytesFail };
Fault Planted = Fault::None;

void MakeReportWhole()
{
    Say("report ");
    if (Planted == Fault::ReportFails) RunTimeError(101, kPlaceCloseReport);
}

void ShowLastScreen()
{
    Say("screen ");
    if (Planted == Fault::ScreenFails) RunTimeError(162, kPlaceConsoleWrite);
}

void ShutDownConsole(bool report_failures)
{
    Say(report_failures ? "bytes+handback " : "handback ");
    if (report_failures && Planted == Fault::LastBytesFail) RunTimeError(162, kPlaceConsoleWrite);
}

void Register(Fault fault)
{
    Planted = fault;
    SetBeforeEnd(MakeReportWhole);
    SetLastScreen(ShowLastScreen);
    SetShutdown(ShutDownConsole);
    // Errors go to standard error too, where the test reads the order.
    std::fclose(stdout);
}

struct Case {
    const char* Name;
    Fault       Planted;
    bool        Failure;  // the way out is an error at the log's read, not the normal end
    int         Status;
    const char* Steps;
};

const Case kCases[] = {
    { "normal end", Fault::None, false, 0, "report screen bytes\\+handback $" },
    { "error", Fault::None, true, 162, "report screen handback Runtime error 162 at 0100:0020.\n$" },
    { "the report's write fails", Fault::ReportFails, false, 101,
      "report screen handback Runtime error 101 at 0200:0040.\n$" },
    { "the screen's last change fails", Fault::ScreenFails, false, 162,
      "report screen handback Runtime error 162 at 0300:0010.\n$" },
    { "the last bytes fail", Fault::LastBytesFail, false, 162,
      "report screen bytes\\+handback handback Runtime error 162 at 0300:0010.\n$" },
    // The first error stands over a failure on its way out.
    { "an error whose last screen fails", Fault::ScreenFails, true, 162,
      "report screen handback Runtime error 162 at 0100:0020.\n$" },
    { "an error whose report fails", Fault::ReportFails, true, 101,
      "report screen handback Runtime error 101 at 0200:0040.\n$" },
};

TEST(RunEndDeathTest, EveryWayOutMakesTheReportWholeThenTheScreenThenHandsBackOnce)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EXIT(
            {
                Register(c.Planted);
                if (c.Failure) RunTimeError(162, kPlaceReadLog);
                ExitProgram(0);
            },
            testing::ExitedWithCode(c.Status), std::string("^") + c.Steps);
    }
}

// A Ctrl-C acted on after the report was made whole (its "^C" going out on
// the console) does not make it again.
TEST(RunEndDeathTest, ABreakAfterTheReportStepDoesNotRepeatIt)
{
    EXPECT_EXIT(
        {
            Register(Fault::None);
            RunBeforeEnd();
            Say("^C ");
            ExitProgram(255);
        },
        testing::ExitedWithCode(255), "^report \\^C screen bytes\\+handback $");
}

#ifdef SIGPIPE
// A reader that went away: the same steps without a word, then the signal.
TEST(RunEndDeathTest, AGoneReaderEndsAsItsSignalAfterTheSameSteps)
{
    EXPECT_EXIT(
        {
            Register(Fault::None);
            EndBySignal(SIGPIPE);
        },
        testing::KilledBySignal(SIGPIPE), "^report screen handback $");
}
#endif

}  // namespace
