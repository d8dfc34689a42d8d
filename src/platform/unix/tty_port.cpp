// The Unix terminal's byte seam: writes, key reads and the size, the one
// wait they share, and the bounded write of the hand-back.
#include "terminal.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include "common/files.h"
#include "common/run_end.h"

namespace {

long long NowMs()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void DrainWakePipe()
{
    char drained[64];
    while (read(Modes.WakeFds[0], drained, sizeof drained) > 0) {}
}

}  // namespace

int WaitFor(int fd, short events, int timeout_ms)
{
    struct pollfd p[2] = { { fd, events, 0 }, { Modes.WakeFds[0], POLLIN, 0 } };
    int           r = poll(p, Modes.WakeFds[0] >= 0 ? 2 : 1, timeout_ms);
    if (r < 0) return -errno;
    if (r == 0) return kWaitTimedOut;
    if (p[1].revents != 0) {
        DrainWakePipe();
        return kWaitWoken;
    }
    return kWaitReady;
}

// ---- The bounded write ----

namespace {

// The end's bound on the monotonic clock (0: the end has not begun).
volatile long long EndDueMs = 0;
timer_t            BoundTimer;
bool               BoundTimerMade = false;

void OnBoundTimer(int) {}

// The timer breaks a write that blocks when the time left runs out, and
// every 10 ms after, so one that lands just before the write starts is
// followed by another.
void ArmBoundTimer(long long left_ms)
{
    struct itimerspec t = {};
    t.it_value.tv_sec = static_cast<time_t>(left_ms / 1000);
    t.it_value.tv_nsec = static_cast<long>(left_ms % 1000) * 1000000;
    t.it_interval.tv_nsec = 10 * 1000000;
    timer_settime(BoundTimer, 0, &t, nullptr);
}

void DisarmBoundTimer()
{
    struct itimerspec t = {};
    timer_settime(BoundTimer, 0, &t, nullptr);
}

}  // namespace

void PrepareBoundedWrites()
{
    if (BoundTimerMade) return;
    struct sigevent e = {};
    e.sigev_notify = SIGEV_SIGNAL;
    e.sigev_signo = SIGALRM;
    BoundTimerMade = timer_create(CLOCK_MONOTONIC, &e, &BoundTimer) == 0;
}

void StartEndBound()
{
    if (EndDueMs == 0) EndDueMs = NowMs() + kHandBackBoundMs;
}

void ForgetEndBound() { EndDueMs = 0; }

bool WriteWithin(const char* bytes, size_t count)
{
    const int       saved_errno = errno;
    const long long due = EndDueMs != 0 ? EndDueMs : NowMs() + kHandBackBoundMs;
    // The timer's signal for the time of the write, unblocked even within a
    // handler of its own.
    struct sigaction quiet = {}, before;
    quiet.sa_handler = OnBoundTimer;  // no SA_RESTART: the write must break
    sigemptyset(&quiet.sa_mask);
    sigaction(SIGALRM, &quiet, &before);
    sigset_t alarm_only, mask;
    sigemptyset(&alarm_only);
    sigaddset(&alarm_only, SIGALRM);
    sigprocmask(SIG_UNBLOCK, &alarm_only, &mask);
    while (count > 0) {
        long long left = due - NowMs();
        if (left <= 0) break;
        size_t some = count;
        if (BoundTimerMade) {
            ArmBoundTimer(left);
        } else {
            // No timer: a little at a time, each once there is room.
            if (WaitFor(STDOUT_FILENO, POLLOUT, static_cast<int>(left)) != kWaitReady) continue;
            some = count < 256 ? count : 256;
        }
        ssize_t n = write(STDOUT_FILENO, bytes, some);
        if (n > 0) {
            bytes += n;
            count -= static_cast<size_t>(n);
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            break;
        } else if (errno == EAGAIN) {
            // Another program left the descriptor non-blocking: wait for room.
            WaitFor(STDOUT_FILENO, POLLOUT, left > 10 ? 10 : static_cast<int>(left));
        }
    }
    if (BoundTimerMade) DisarmBoundTimer();
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    sigaction(SIGALRM, &before, nullptr);
    errno = saved_errno;
    return count == 0;
}

namespace {

// A write that a Ctrl-C breaks off comes back with EINTR, so the run ends
// even when the reader takes nothing (a pipe into a program that stopped
// reading, a terminal that stopped).
int UnixWrite(const char* bytes, size_t count)
{
    // After the first bounded write that did not get through, nothing more is tried.
    if (Modes.OutputStuck == 1 && !WriteWithin(bytes, count)) Modes.OutputStuck = 2;
    if (Modes.OutputStuck) return 0;
    while (count > 0) {
        if (BreakRequested) return EINTR;
        // Waiting here rather than in write lets a Ctrl-C that lands just
        // before the wait end it too.
        int r = WaitFor(STDOUT_FILENO, POLLOUT, -1);
        if (r < 0 && r != -EINTR) return -r;
        if (BreakRequested) return EINTR;
        if (r != kWaitReady) continue;
        ssize_t n = write(STDOUT_FILENO, bytes, count);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return errno;
        }
        if (n == 0) return EIO;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return 0;
}

int UnixReadByte(unsigned char* out, int timeout_ms)
{
    if (Modes.KeyFd < 0) return kNoKeyboard;
    int r = WaitFor(Modes.KeyFd, POLLIN, timeout_ms);
    if (r < 0) return r == -EINTR ? EINTR : kNoKeyboard;
    if (r == kWaitTimedOut) return kNoByte;
    if (r == kWaitWoken) return EINTR;
    ssize_t n = read(Modes.KeyFd, out, 1);
    if (n == 1) return 0;
    if (n < 0 && errno == EINTR) return EINTR;
    if (n < 0 && errno == EAGAIN) return kNoByte;
    return kNoKeyboard;  // end of input, or the line hung up
}

int UnixSize(int* rows, int* columns)
{
    struct winsize ws;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return errno;
    *rows = ws.ws_row;
    *columns = ws.ws_col;
    return 0;
}

bool UnixIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

int UnixOpenKeyboard() { return open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC); }

}  // namespace

const TerminalPort kUnixTerminal = { UnixWrite,      UnixReadByte,     UnixSize,
                                     UnixIsTerminal, UnixOpenKeyboard, WriteWithin };
TerminalPort       Terminal = kUnixTerminal;

void CheckedWrite(const char* bytes, size_t count)
{
    if (count == 0) return;
    int err = Terminal.Write(bytes, count);
    if (WriteFailureEnds(err, Modes.Life) == false) return;
    if (err == EINTR) CheckFile(kFileBreak, kPlaceConsoleWrite);  // Ctrl-C while the write waited
    // The reader went away: the run ends quietly, as a filter's does.
    if (err == EPIPE) EndBySignal(SIGPIPE);
    RunTimeError(FileErrorNumber(err), kPlaceConsoleWrite);
}
