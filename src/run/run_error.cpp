// The run-time error report and the exit that goes with it.
#include "run_error.h"

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <unistd.h>
#include "common/files.h"
#include "console/console.h"

void FormatRunTimeError(int code, ErrorPlace place, char out[40])
{
    std::snprintf(out, 40, "Runtime error %03d at %04X:%04X.", code % 1000,
                  static_cast<unsigned>(place >> 16), static_cast<unsigned>(place & 0xFFFF));
}

void RunTimeError(int code, ErrorPlace place)
{
    static bool reporting = false;   // a console failure while reporting must not loop
    if (!reporting) {
        reporting = true;
        ShutDownConsole();
    }
    char line[41];
    FormatRunTimeError(code, place, line);
    size_t length = std::strlen(line);
    line[length++] = '\n';
    ssize_t ignored = write(STDOUT_FILENO, line, length);
    (void)ignored;
    std::_Exit(code);
}

void CheckFile(int unix_error, ErrorPlace place)
{
    if (unix_error != 0) RunTimeError(FileErrorNumber(unix_error), place);
}
