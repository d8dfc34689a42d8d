// Unix terminal modes and signals: raw mode, the signal handlers, the size
// and cursor query, and taking the terminal over and giving it back.
//
// ---- The byte seam ---- ---- Raw mode ---- ---- Size and cursor ----
// ---- Signals ---- ---- Start and stop ----
#include "terminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include "common/files.h"
#include "common/run_end.h"
#include "common/system_text.h"
#include "console/device.h"
#include "console/plain_stream.h"

KnownTerminalState    KnownTerminal;
TerminalModesState    Modes;
volatile sig_atomic_t RedrawRequested = 0;
volatile sig_atomic_t Resumed = 0;

namespace {

// How long a late answer is waited for, counted from the question: on a
// link slow both ways it comes back after twice the link's delay.
constexpr int kAnswerDueMs = 4000;
// A hand-back or a last line to a reader that takes nothing more.
constexpr int kBoundedWriteMs = 1000;

long long NowMs()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// ---- The byte seam ----

}  // namespace

bool WriteWithin(const char* bytes, size_t count, int timeout_ms)
{
    int       saved_errno = errno;
    int       flags = fcntl(STDOUT_FILENO, F_GETFL);
    long long due = NowMs() + timeout_ms;
    if (flags >= 0 && (flags & O_NONBLOCK) == 0) fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    while (count > 0) {
        ssize_t n = write(STDOUT_FILENO, bytes, count);
        if (n > 0) {
            bytes += n;
            count -= static_cast<size_t>(n);
            continue;
        }
        long long left = due - NowMs();
        if (n == 0 || (errno != EINTR && errno != EAGAIN) || left <= 0) break;
        struct pollfd p = { STDOUT_FILENO, POLLOUT, 0 };
        poll(&p, 1, static_cast<int>(left));
    }
    if (flags >= 0 && (flags & O_NONBLOCK) == 0) fcntl(STDOUT_FILENO, F_SETFL, flags);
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
    if (Modes.OutputStuck == 1 && !WriteWithin(bytes, count, kBoundedWriteMs)) Modes.OutputStuck = 2;
    if (Modes.OutputStuck) return 0;
    while (count > 0) {
        if (BreakRequested) return EINTR;
        // Waiting here rather than in write lets a Ctrl-C that lands just
        // before the wait end it too.
        struct pollfd p[2] = { { STDOUT_FILENO, POLLOUT, 0 }, { Modes.WakeFds[0], POLLIN, 0 } };
        if (poll(p, 2, -1) < 0 && errno != EINTR) return errno;
        if (p[1].revents != 0) {
            char drained[64];
            while (read(Modes.WakeFds[0], drained, sizeof drained) > 0) {}
        }
        if (BreakRequested) return EINTR;
        if (p[0].revents == 0) continue;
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
    struct pollfd p[2] = { { Modes.KeyFd, POLLIN, 0 }, { Modes.WakeFds[0], POLLIN, 0 } };
    int           r = poll(p, 2, timeout_ms);
    if (r < 0) return errno == EINTR ? EINTR : kNoKeyboard;
    if (r == 0) return kNoByte;
    if (p[1].revents != 0) {
        char drained[64];
        while (read(Modes.WakeFds[0], drained, sizeof drained) > 0) {}
        return EINTR;
    }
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

// ---- Raw mode ----

// A change that a signal broke off (the SIGCONT after a stop, say) is made
// again. Async-signal-safe.
bool SetModes(const struct termios& modes)
{
    int r;
    do r = tcsetattr(Modes.KeyFd, TCSANOW, &modes);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

// The rest of an owed answer is read and dropped, so the shell never gets
// it: up to its final "R" after a digit, or until it is due. Async-signal-safe.
void SwallowAnswer()
{
    bool after_digit = false;
    while (Modes.AnswerOwed) {
        long long     left = Modes.AnswerDueMs - NowMs();
        struct pollfd p = { Modes.KeyFd, POLLIN, 0 };
        if (left <= 0) break;
        int r = poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        unsigned char c;
        ssize_t       n = read(Modes.KeyFd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1) break;
        if (c == 'R' && after_digit) break;
        after_digit = c >= '0' && c <= '9';
    }
    Modes.AnswerOwed = 0;
}

// Async-signal-safe: only bounded writes, poll, read and tcsetattr.
void LeaveRawMode()
{
    int               saved_errno = errno;
    static const char kReset[] = "\x1b[0m\x1b[?25h";
    if (Modes.RawModeOn && Modes.AnswerOwed) SwallowAnswer();
    if (KnownTerminal.IsTerminal) {
        WriteHandBack();
        WriteWithin(kReset, sizeof kReset - 1, kBoundedWriteMs);
    }
    if (Modes.RawModeOn) {
        SetModes(Modes.SavedModes);
        Modes.RawModeOn = 0;
    }
    errno = saved_errno;
}

}  // namespace

bool EnterRawMode()
{
    if (Modes.KeyFd < 0) return false;
    Modes.RawModeWanted = true;
    if (Modes.RawModeOn) return true;
    struct termios raw = Modes.SavedModes;
    // Ctrl-C and Ctrl-Z stay signals; keys come one by one, unechoed and untranslated.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (SetModes(raw)) Modes.RawModeOn = 1;
    return Modes.RawModeOn != 0;
}

namespace {

// ---- Size and cursor ----

void ReadTerminalSize()
{
    int rows = 0, columns = 0;
    if (Terminal.Size != nullptr && Terminal.Size(&rows, &columns) == 0 && rows > 0 && columns > 0) {
        KnownTerminal.Rows = rows;
        KnownTerminal.Columns = columns;
    }
}

// Asks the terminal where its cursor is ("ESC [ row ; col R"). Keys typed
// ahead of the answer are kept for later reads.
bool AskCursorPosition(int* row, int* column)
{
    Modes.AnswerDueMs = NowMs() + kAnswerDueMs;
    Modes.AnswerOwed = 1;
    CheckedWrite("\x1b[6n", 4);
    unsigned char got[64];
    size_t        length = 0;
    while (length < sizeof got) {
        unsigned char c;
        int           r = Terminal.ReadByte(&c, 500);
        if (r == EINTR && Modes.AnswerOwed) continue;
        if (r != 0) break;  // not in time, or swallowed while the run was stopped
        got[length++] = c;
        if (c != 'R') continue;
        // Find the answer's start and read it.
        for (size_t s = length; s-- > 0;) {
            if (got[s] != 0x1b) continue;
            int    values[2] = { 0, 0 }, which = 0;
            size_t i = s + 1;
            bool   ok = i < length && got[i] == '[';
            for (++i; ok && i + 1 < length; ++i) {
                if (got[i] >= '0' && got[i] <= '9') values[which] = values[which] * 10 + (got[i] - '0');
                else if (got[i] == ';' && which == 0) which = 1;
                else ok = false;
                if (values[which] > 9999) ok = false;
            }
            if (!ok || which != 1) break;
            Modes.AnswerOwed = 0;
            for (size_t k = 0; k < s; ++k) KeepTypedAhead(got[k]);
            *row = values[0];
            *column = values[1];
            return true;
        }
    }
    for (size_t k = 0; k < length; ++k) KeepTypedAhead(got[k]);
    return false;
}

// ---- Signals ----

void WakeKeyWait()
{
    int saved_errno = errno;
    if (Modes.WakeFds[1] >= 0) {
        ssize_t ignored = write(Modes.WakeFds[1], "", 1);
        (void)ignored;
    }
    errno = saved_errno;
}

void OnBreak(int)
{
    if (BreakRequested < 2) BreakRequested = BreakRequested + 1;
    // The run ends now: its "^C" and hand-back must not wait for ever on a
    // reader that takes nothing.
    if (Modes.OutputStuck == 0) Modes.OutputStuck = 1;
    WakeKeyWait();
}

void OnRedraw(int)
{
    RedrawRequested = 1;
    WakeKeyWait();
}

// Kept open to the end of the process: a handler may still write to it.
void OpenWakePipe()
{
    if (Modes.WakeFds[0] >= 0) return;
    if (pipe(Modes.WakeFds) != 0) {
        Modes.WakeFds[0] = Modes.WakeFds[1] = -1;
        return;
    }
    for (int fd : Modes.WakeFds) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

void OnSuspend(int)
{
    int saved_errno = errno;
    LeaveAlternateScreen();
    LeaveRawMode();  // the shell's "Stopped" line goes below our output, not over it
    signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);
    // Here again after SIGCONT.
    struct sigaction sa = {};
    sa.sa_handler = OnSuspend;
    sigaction(SIGTSTP, &sa, nullptr);
    Resumed = 1;
    RedrawRequested = 1;
    errno = saved_errno;
}

void OnTerminate(int sig)
{
    WriteHeldOutput();  // full report blocks still held in memory go to the file first
    LeaveRawMode();
    signal(sig, SIG_DFL);
    raise(sig);
}

// Every signal whose default ends the process gives the terminal back first.
// The faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT) keep their
// default and stay the sanitizers': after one, no state is to be trusted.
const int kEndingSignals[] = {
    SIGTERM,   SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGSYS,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

void CatchSignal(int sig, void (*handler)(int))
{
    struct sigaction sa = {};
    sa.sa_handler = handler;  // no SA_RESTART: a key wait must wake up
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

}  // namespace

const TerminalPort kUnixTerminal = { UnixWrite, UnixReadByte, UnixSize };
TerminalPort       Terminal = kUnixTerminal;

void CheckedWrite(const char* bytes, size_t count)
{
    if (count == 0) return;
    int err = Terminal.Write(bytes, count);
    if (err == 0 || Modes.Ending) return;
    if (err == EINTR) CheckFile(kFileBreak, kPlaceConsoleWrite);  // Ctrl-C while the write waited
    // The reader went away: the run ends quietly, as a filter's does.
    if (err == EPIPE) EndBySignal(SIGPIPE);
    RunTimeError(FileErrorNumber(err), kPlaceConsoleWrite);
}

void ReenterTerminal()
{
    if (Modes.RawModeWanted) EnterRawMode();
    ReadTerminalSize();
}

int KeySequenceGapMs()
{
    constexpr int kSequenceGapMs = 50;  // bytes of one sequence follow each other closely
    if (!Modes.AnswerOwed) return kSequenceGapMs;
    long long left = Modes.AnswerDueMs - NowMs();
    return left > kSequenceGapMs ? static_cast<int>(left) : kSequenceGapMs;
}

void CursorAnswerCame() { Modes.AnswerOwed = 0; }

void AskWhereUserTextEnds()
{
    // On the alternate screen the user's lines are never in the way.
    if (!KnownTerminal.AskAtTakeOver || KnownTerminal.TakesAlternate) return;
    KnownTerminal.AskAtTakeOver = false;
    int row = 0, column = 0;
    if (!EnterRawMode() || !AskCursorPosition(&row, &column)) return;
    if (row < 1) row = 1;
    if (row > KnownTerminal.Rows) row = KnownTerminal.Rows;
    KnownTerminal.ContentRows = row - 1 + (column > 1 ? 1 : 0);
}

// ---- Start and stop ----

namespace {

// Escape sequences only for a terminal that takes them: an editor's shell
// buffer says "dumb".
bool TakesEscapes()
{
    if (isatty(STDOUT_FILENO) != 1) return false;
    const char* term = getenv("TERM");
    return term != nullptr && term[0] != '\0' && strcmp(term, "dumb") != 0;
}

}  // namespace

DeviceStart TakeOverGlass(bool can_ask)
{
    DeviceStart start;
    ReadTerminalSize();
    int  row = 0, column = 0;
    bool answered = can_ask && AskCursorPosition(&row, &column);
    if (!answered && !can_ask) {
        // Not asked: lines go out from where the cursor stands, counted from
        // its line, and a full screen first scrolls every row up.
        KnownTerminal.LineRow = kScreenRows;
        KnownTerminal.ShownY = kScreenRows;
        KnownTerminal.ShownX = 0;
        KnownTerminal.ContentRows = KnownTerminal.Rows;
        start.Column = 1;
        start.Row = kScreenRows;
        return start;
    }
    if (!answered) {
        // Nowhere known: nothing of the user's screen is cleared. Output, if
        // any, starts on the terminal's bottom row, scrolling up what is there.
        row = KnownTerminal.Rows;
        column = 1;
        KnownTerminal.AnchorPending = true;
        KnownTerminal.AnchorToBottom = true;
        KnownTerminal.ContentRows = KnownTerminal.Rows;
    } else {
        if (row < 1) row = 1;
        if (row > KnownTerminal.Rows) row = KnownTerminal.Rows;
        if (column < 1) column = 1;
        KnownTerminal.ContentRows = row - 1 + (column > 1 ? 1 : 0);
    }
    if (row > kScreenRows) {
        // The terminal scrolls at the first output so the cursor's line becomes our last row.
        KnownTerminal.AnchorPending = true;
        KnownTerminal.AnchorToBottom = true;
        KnownTerminal.AnchorFeeds = row - kScreenRows;
        row = kScreenRows;
    }
    if (column > kScreenColumns) column = kScreenColumns;
    start.Column = column;
    start.Row = row;
    KnownTerminal.FreeRow = row + (column > 1 ? 1 : 0);
    KnownTerminal.ShownX = 0;  // send the cursor once
    KnownTerminal.ShownY = 0;
    return start;
}

DeviceStart StartDevice()
{
    DeviceStart start;
    Modes.Started = true;
    Modes.Ending = false;
    KnownTerminal.IsTerminal = TakesEscapes();
    KnownTerminal.Utf8 = LocaleIsUtf8();
    KnownTerminal.TakesAlternate = TakesAlternateScreen();
    PlainStream.Utf8 = KnownTerminal.Utf8;
    Modes.KeyFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (Modes.KeyFd >= 0 && tcgetattr(Modes.KeyFd, &Modes.SavedModes) != 0) {
        close(Modes.KeyFd);
        Modes.KeyFd = -1;
    }
    OpenWakePipe();
    CatchSignal(SIGINT, OnBreak);
    for (int sig : kEndingSignals) CatchSignal(sig, OnTerminate);
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) CatchSignal(sig, OnTerminate);
#endif
    signal(SIGPIPE, SIG_IGN);
    // Over the file-size limit a write fails with EFBIG instead, and the run
    // ends with the disk-write error report.
    signal(SIGXFSZ, SIG_IGN);
    // The keyboard's modes change only once keys or an answer are to be
    // read: a report, the usage screen or a pipe never touch them, so a
    // pager's modes stay its own and a background run does not stop.
    if (Modes.KeyFd >= 0) {
        CatchSignal(SIGTSTP, OnSuspend);
        CatchSignal(SIGCONT, OnRedraw);
    }
    if (!KnownTerminal.IsTerminal) return start;
    CatchSignal(SIGWINCH, OnRedraw);
    // Where the cursor stands is asked only for a full screen, the one
    // output that needs it.
    start = TakeOverGlass(false);
    KnownTerminal.AskAtTakeOver = Modes.KeyFd >= 0;
    return start;
}

void StopDevice()
{
    if (!Modes.Started) return;
    Modes.Started = false;
    Modes.Ending = true;
    if (DeviceShowsCells()) {
        SendChanges();  // and LeaveRawMode hands the cursor back below it
    } else {
        SendStream();
    }
    LeaveRawMode();
    signal(SIGTSTP, SIG_DFL);
    signal(SIGCONT, SIG_DFL);
    signal(SIGWINCH, SIG_DFL);
    if (Modes.KeyFd >= 0) close(Modes.KeyFd);
    Modes.KeyFd = -1;
}

void ResetDevice()
{
    bool is_terminal = KnownTerminal.IsTerminal;
    KnownTerminal = KnownTerminalState {};
    KnownTerminal.IsTerminal = is_terminal;
    ResetKeyInput();
    ResetScreenOutput();
    RedrawRequested = 0;
    Modes.OutputStuck = 0;
    Modes.AnswerOwed = 0;
}

bool DeviceShowsCells() { return KnownTerminal.IsTerminal && !KnownTerminal.HandedOver; }

void DiscardPendingKeys()
{
    ResetKeyInput();
    if (Modes.KeyFd >= 0 && Modes.RawModeOn) tcflush(Modes.KeyFd, TCIFLUSH);
}
