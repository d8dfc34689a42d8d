// The run-time error report: the one way a failed file or console call ends the run.
#pragma once
#include <cstdint>

/// Where a failure happened, shown as "SSSS:OOOO" in the report. Each place
/// that can fail has its own value; the high half names the subsystem.
enum ErrorPlace : uint32_t {
    kPlaceOpenLog        = 0x0100'0010,
    kPlaceReadLog        = 0x0100'0020,
    kPlaceReportIsLog    = 0x0200'0008,
    kPlaceCreateReport   = 0x0200'0010,
    kPlaceWriteHeader    = 0x0200'0020,
    kPlaceWriteLine      = 0x0200'0030,
    kPlaceCloseReport    = 0x0200'0040,
    kPlaceConsoleWrite   = 0x0300'0010,
};

/// Shuts the console down, prints "Runtime error NNN at SSSS:OOOO." on
/// standard output and exits with code as the status.
[[noreturn]] void RunTimeError(int code, ErrorPlace place);

/// Ends the run with FileErrorNumber(unix_error) when unix_error is not 0.
void CheckFile(int unix_error, ErrorPlace place);

/// The report line for code and place, without its line end.
void FormatRunTimeError(int code, ErrorPlace place, char out[40]);
