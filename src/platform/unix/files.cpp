// Real Unix file calls behind the file seam, errno to report numbers, and
// today's date.
#include "common/files.h"
#include "common/system_date.h"
#include "console/device.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

// A log or a report beyond 2 GiB needs offsets and sizes of 64 bits, on
// 32-bit systems too (the build asks for them).
static_assert(sizeof(off_t) == 8, "64-bit file offsets");

namespace {

// A call that waits (on a FIFO, a pipe, a device) comes back with EINTR when a
// signal lands, the handlers having no SA_RESTART: a Ctrl-C then ends the run
// at once, any other signal lets the call go on waiting.
bool BrokenOff(int error) { return error == EINTR && BreakRequested; }

int UnixOpenRead(const char* name, int* handle)
{
    if (SecondBreak()) return kFileBreak;
    int fd;
    do fd = open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR && !BreakRequested);
    if (fd < 0) return BrokenOff(errno) ? kFileBreak : errno;
    // A directory is no text file: refuse it at the open, not at the first read.
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        return EISDIR;
    }
    *handle = fd;
    return 0;
}

// How often a write to a device that takes nothing looks again for a Ctrl-C.
constexpr int kBreakLookMs = 100;

// A FIFO, a pipe or a device may take nothing for ever (a stopped or stalled
// terminal). Their writes do not wait in the kernel, where a Ctrl-C that
// lands just before the wait would be missed, but in a poll that looks for
// one at least every kBreakLookMs. The flag is set on this open of the file,
// which no other program shares.
void WriteWithoutWaiting(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISREG(st.st_mode)) return;
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

int UnixCreate(const char* name, int* handle)
{
    if (SecondBreak()) return kFileBreak;
    int fd;
    do fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    while (fd < 0 && errno == EINTR && !BreakRequested);
    if (fd < 0) return BrokenOff(errno) ? kFileBreak : errno;
    WriteWithoutWaiting(fd);
    *handle = fd;
    return 0;
}

// A Ctrl-C that came between two reads or writes of a FIFO, a pipe or a
// device is taken at the next one: a live feed has no end at which it would
// be, and a report shown on a terminal ends at once.
bool BreakBeforeWait(int handle)
{
    struct stat st;
    return BreakRequested && fstat(handle, &st) == 0 && !S_ISREG(st.st_mode);
}

int UnixRead(int handle, char* buffer, size_t capacity, size_t* got)
{
    if (SecondBreak() || BreakBeforeWait(handle)) return kFileBreak;
    ssize_t n;
    do n = read(handle, buffer, capacity);
    while (n < 0 && errno == EINTR && !BreakRequested);
    if (n < 0) return BrokenOff(errno) ? kFileBreak : errno;
    *got = static_cast<size_t>(n);
    return 0;
}

// Partial writes are retried; what finally stops short comes back as a
// smaller *written (a full disk answers the retry with ENOSPC).
int UnixWrite(int handle, const char* bytes, size_t count, size_t* written)
{
    size_t done = 0;
    while (done < count) {
        if (SecondBreak() || BreakBeforeWait(handle)) {
            *written = done;
            return kFileBreak;
        }
        ssize_t n = write(handle, bytes + done, count - done);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                struct pollfd p = { handle, POLLOUT, 0 };
                poll(&p, 1, kBreakLookMs);
                continue;
            }
            if (errno == EINTR && !BreakRequested) continue;
            *written = done;
            return BrokenOff(errno) ? kFileBreak : errno;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    *written = done;
    return 0;
}

int UnixClose(int handle) { return close(handle) == 0 ? 0 : errno; }

int UnixIsSameFile(int handle, const char* name, bool* same)
{
    struct stat open_file, named;
    *same = false;
    if (fstat(handle, &open_file) != 0) return errno;
    if (stat(name, &named) != 0) return 0;  // nothing there yet: not the same
    *same = open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
    return 0;
}

int UnixIsTerminal(int handle, bool* terminal)
{
    *terminal = isatty(handle) == 1;
    return 0;
}

// Only a regular file is corrupted by the console's lines landing in it; a
// terminal or a pipe behind standard output may well take the report too.
int UnixIsOutputFile(const char* name, bool* same)
{
    *same = false;
    struct stat named;
    if (stat(name, &named) != 0 || !S_ISREG(named.st_mode)) return 0;
    const int outputs[] = { STDOUT_FILENO, STDERR_FILENO };
    for (int fd : outputs) {
        struct stat output;
        if (fstat(fd, &output) == 0 && output.st_dev == named.st_dev && output.st_ino == named.st_ino)
            *same = true;
    }
    return 0;
}

int UnixIsRegularFile(int handle, bool* regular)
{
    struct stat st;
    *regular = false;
    if (fstat(handle, &st) != 0) return errno;
    *regular = S_ISREG(st.st_mode);
    return 0;
}

}  // namespace

const FilePort kSystemFiles = {
    UnixOpenRead,   UnixCreate,     UnixRead,         UnixWrite,         UnixClose,
    UnixIsSameFile, UnixIsTerminal, UnixIsOutputFile, UnixIsRegularFile,
};

FilePort Files = kSystemFiles;

HeldOutput HeldWrites;

// The file has everything before its offset: the bytes from there to the end
// of what is held are the ones still missing. Before the owner counts a byte
// it is in place; while it moves bytes it counts none, and the offset then
// lies at or past the end of what is held, so nothing is written twice.
void WriteHeldOutput()
{
    int         saved_errno = errno;
    int         fd = HeldWrites.Handle.load();
    off_t       offset = fd >= 0 ? lseek(fd, 0, SEEK_CUR) : -1;
    const char* from = nullptr;
    size_t      left = offset >= 0 ? HeldBytesMissing(HeldWrites, static_cast<uint64_t>(offset), &from) : 0;
    while (left > 0) {
        ssize_t n = write(fd, from, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        from += n;
        left -= static_cast<size_t>(n);
    }
    errno = saved_errno;
}

int FileErrorNumber(int error)
{
    switch (error) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EEXIST: return 5;
    case EROFS: return 150;
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM  // no disc in the drive: Linux's own number
    case ENOMEDIUM:
#endif
        return 152;
    case EIO: return 162;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 101;
    default: return 162;  // any other failure of the device: general failure
    }
}

void LocalDate(int* year, int* month, int* day)
{
    const std::time_t now = std::time(nullptr);
    std::tm           local {};
    if (localtime_r(&now, &local) == nullptr) {
        // Only a clock beyond the calendar gets here; the start of the epoch
        // still gives a well-formed date.
        *year = 1970;
        *month = *day = 1;
        return;
    }
    *year = local.tm_year + 1900;
    *month = local.tm_mon + 1;
    *day = local.tm_mday;
}
