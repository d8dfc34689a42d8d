// Unix terminal modes and signals: raw mode, the signal handlers, the size
// and cursor query, and taking the terminal over and giving it back.
//
// ---- The byte seam ---- ---- Raw mode ---- ---- Size and cursor ----
// ---- Signals ---- ---- Start and stop ----
#include "terminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

// ---- The byte seam ----

int UnixWrite(const char* bytes, size_t count)
{
    while (count > 0) {
        ssize_t n = write(STDOUT_FILENO, bytes, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                struct pollfd p = { STDOUT_FILENO, POLLOUT, 0 };
                poll(&p, 1, 1000);
                continue;
            }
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

// Async-signal-safe: only write and tcsetattr.
void LeaveRawMode()
{
    static const char kReset[] = "\x1b[0m\x1b[?25h";
    if (KnownTerminal.IsTerminal) {
        WriteHandBack();
        ssize_t ignored = write(STDOUT_FILENO, kReset, sizeof kReset - 1);
        (void)ignored;
    }
    if (Modes.RawModeOn) {
        tcsetattr(Modes.KeyFd, TCSANOW, &Modes.SavedModes);
        Modes.RawModeOn = 0;
    }
}

void EnterRawMode()
{
    if (Modes.KeyFd < 0 || Modes.RawModeOn) return;
    struct termios raw = Modes.SavedModes;
    // Ctrl-C and Ctrl-Z stay signals; keys come one by one, unechoed and untranslated.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(Modes.KeyFd, TCSANOW, &raw) == 0) Modes.RawModeOn = 1;
}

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
    CheckedWrite("\x1b[6n", 4);
    unsigned char got[64];
    size_t        length = 0;
    while (length < sizeof got) {
        unsigned char c;
        int           r = Terminal.ReadByte(&c, 500);
        if (r == EINTR) continue;
        if (r != 0) break;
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
    LeaveRawMode();
    WriteHeldOutput();  // full report blocks still held in memory go to the file first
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
    if (err != 0 && !Modes.Ending) RunTimeError(FileErrorNumber(err), kPlaceConsoleWrite);
}

void ReenterTerminal()
{
    EnterRawMode();
    ReadTerminalSize();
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
    if (Modes.KeyFd >= 0) OpenWakePipe();
    CatchSignal(SIGINT, OnBreak);
    for (int sig : kEndingSignals) CatchSignal(sig, OnTerminate);
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) CatchSignal(sig, OnTerminate);
#endif
    signal(SIGPIPE, SIG_IGN);
    // Over the file-size limit a write fails with EFBIG instead, and the run
    // ends with the disk-write error report.
    signal(SIGXFSZ, SIG_IGN);
    if (Modes.KeyFd >= 0) {
        CatchSignal(SIGTSTP, OnSuspend);
        CatchSignal(SIGCONT, OnRedraw);
        EnterRawMode();
    }
    if (!KnownTerminal.IsTerminal) return start;
    CatchSignal(SIGWINCH, OnRedraw);
    return TakeOverGlass(Modes.KeyFd >= 0);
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
}

bool DeviceShowsCells() { return KnownTerminal.IsTerminal && !KnownTerminal.HandedOver; }

void DiscardPendingKeys()
{
    ResetKeyInput();
    if (Modes.KeyFd >= 0) tcflush(Modes.KeyFd, TCIFLUSH);
}
