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

// Every way out of the run (the end of the log, a quit, an error, Ctrl-C, a
// gone reader, the usage screen) walks one sequence, each step once and in
// this order: the report file is made whole and closed, the console's last
// bytes go out, the terminal is handed back, and the process ends with its
// status. A failure on the way comes back in through RunTimeError and goes on
// from the step it had reached, so nothing is done twice or left out.

/// Where the end of the run stands.
enum class EndStep : uint8_t {
    Running,            // nothing of the end done yet
    MakingReportWhole,  // the report's last writes are under way
    ReportWhole,        // the report holds what is due and is closed
    HandingBack,        // the console's last bytes and the hand-back are under way
    HandedBack,         // the terminal is as it was found; only the exit is left
};

/// Registers how the report is made whole when the run ends before its
/// close (nullptr: nothing to do): what is due reaches the disk and the file
/// is closed. It may itself end the run with a run-time error of its own.
void SetBeforeEnd(void (*before_end)());

/// Registers the way out's own last change to the screen (the normal end's
/// cursor to row 24): it comes once the report is whole, before the
/// console's last bytes, on that way out and on the error it may end with.
void SetLastScreen(void (*last_screen)());

/// The first step of the end: the report made whole, once. Every end calls
/// it first; a Ctrl-C calls it before its "^C" goes out.
void RunBeforeEnd();

/// Prints "Runtime error NNN at SSSS:OOOO." on standard output (standard
/// error when that takes nothing) once the terminal is handed back, and exits
/// with number as the status.
[[noreturn]] void RunTimeError(int number, ErrorPlace place);

/// Ends the run with FileErrorNumber(error) when error is not 0, and as a
/// Ctrl-C when it is kFileBreak.
void CheckFile(int error, ErrorPlace place);

/// Ends the run as a Ctrl-C does: "^C" at the cursor, then status 255.
[[noreturn]] void EndByBreak();

/// The way out when the run must end as the signal sig would end it (a
/// reader that went away: SIGPIPE): the terminal handed back without a
/// word, then the signal's own end.
[[noreturn]] void EndBySignal(int sig);

/// A line for standard error at the normal end, once the console is put
/// back (nullptr: none); it leaves the status as it is.
void SetEndNote(const char* note);

/// The normal way out: the console brought up to date and put back (a
/// failure there ends with the error report), then the process ends with
/// status.
[[noreturn]] void ExitProgram(int status);

/// The report line for number and place, without its line end.
void FormatRunTimeError(int number, ErrorPlace place, char out[40]);
