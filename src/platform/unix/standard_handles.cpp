// Descriptors 0, 1 and 2 that the caller closed.
#include "common/standard_handles.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// The next open or pipe takes the lowest free descriptor: the log, the
// report or the signals' wake-up pipe would become standard output, and the
// console's lines would go there (or wait on a pipe for ever). /dev/null
// holds each closed one instead, opened for reading only, so that a write
// to a closed standard output still fails with EBADF and the run ends with
// the console-write error report.
void HoldClosedStandardHandles()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int held = open("/dev/null", O_RDONLY);
        // The lowest free descriptor is fd itself, those below it being open.
        if (held >= 0 && held != fd) close(held);
    }
}
