// The end of the run: the error places, the run-time error report and the one
// way out of the process. The ground floor: it includes nothing above it.
#pragma once
#include <cstdint>

/// Where a failure happened, shown as "SSSS:OOOO" in the report. Each place
/// that can fail has its own value; the high half names the subsystem.
enum ErrorPlace : uint32_t {
    kPlaceOpenLog = 0x0100'0010,
    kPlaceReadLog = 0x0100'0020,
    kPlaceReportIsLog = 0x0200'0008,
    kPlaceReportIsOutput = 0x0200'000C,
    kPlaceCreateReport = 0x0200'0010,
    kPlaceReportIsTerminal = 0x0200'0014,
    kPlaceReportIsRegular = 0x0200'0018,
    kPlaceWriteHeader = 0x0200'0020,
    kPlaceWriteLine = 0x0200'0030,
    kPlaceCloseReport = 0x0200'0040,
    kPlaceConsoleWrite = 0x0300'0010,
};

/// How the console leaves the device when the run ends: with report_failures
/// it first brings the device up to date, and a failed write there ends the
/// run with the error report; without, it only puts the device back.
using ShutdownHook = void (*)(bool report_failures);

/// Registered by the console when it starts and called on the way out. A
/// write that fails while it brings the device up to date ends the run with
/// the error report, which calls it again without report_failures: so it must
/// be safe to call twice.
void SetShutdown(ShutdownHook shut_down);

/// How the console ends the run on Ctrl-C: "^C" and a line end at the
/// cursor, then ExitProgram(255).
using BreakHook = void (*)();

/// Registered by the console when it starts; a file call that a Ctrl-C
/// ended (kFileBreak) ends the run through it.
void SetBreakEnd(BreakHook end_on_break);

/// Registers what must reach the disk before the run ends (nullptr:
/// nothing). It runs once, before anything else of the end, and may itself
/// end the run with a run-time error of its own.
void SetBeforeEnd(void (*before_end)());

/// Runs the registered function, once; every end calls it first.
void RunBeforeEnd();

/// Runs what was registered to go before the end, shuts the console down,
/// prints "Runtime error NNN at SSSS:OOOO." on standard output and exits
/// with number as the status.
[[noreturn]] void RunTimeError(int number, ErrorPlace place);

/// Ends the run with FileErrorNumber(error) when error is not 0, and as a
/// Ctrl-C when it is kFileBreak.
void CheckFile(int error, ErrorPlace place);

/// The way out when the run must end as the signal sig would end it (a
/// reader that went away: SIGPIPE): what was registered to go before the
/// end, the console put back without a word, then the signal's own end.
[[noreturn]] void EndBySignal(int sig);

/// A line for standard error at the normal end, once the console is put
/// back (nullptr: none); it leaves the status as it is.
void SetEndNote(const char* note);

/// The normal way out: what was registered to go before the end, the console
/// brought up to date and put back, then the process ends with status.
[[noreturn]] void ExitProgram(int status);

/// The report line for number and place, without its line end.
void FormatRunTimeError(int number, ErrorPlace place, char out[40]);
