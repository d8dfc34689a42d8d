// Host terminal: raw mode, signals, sending display memory as escape
// sequences (or as a plain text stream), and key bytes with type-ahead.
//
// ---- Escape sequences ---- ---- Sending ---- ---- Keys ---- ---- Signals ---- ---- Start and stop ----
#include "terminal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include "common/files.h"
#include "cp437.h"
#include "run/run_error.h"

HostTerminal Host;
volatile sig_atomic_t BreakRequested = 0;
volatile sig_atomic_t RedrawRequested = 0;

namespace {

int KeyFd = -1;                 // the controlling terminal, read for keys
// The signal handlers write a byte here and the key wait polls it too, so a
// signal that lands just before the wait starts still ends the wait.
int WakeFds[2] = {-1, -1};
struct termios SavedModes;
volatile sig_atomic_t RawModeOn = 0;
bool Started = false;
bool Ending = false;            // shutting down: write failures no longer reported

unsigned char TypeAhead[256];   // bytes read early (while asking for the cursor)
size_t TypeAheadHead = 0, TypeAheadCount = 0;

// Big enough for a whole screen of changes, so a flush is one write.
char Out[1 << 17];
size_t OutLength = 0;
char Stream[4096];
size_t StreamLength = 0;

int UnixWrite(const char* bytes, size_t count)
{
    while (count > 0) {
        ssize_t n = write(STDOUT_FILENO, bytes, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                struct pollfd p = {STDOUT_FILENO, POLLOUT, 0};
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
    if (KeyFd < 0) return kNoKeyboard;
    struct pollfd p[2] = {{KeyFd, POLLIN, 0}, {WakeFds[0], POLLIN, 0}};
    int r = poll(p, 2, timeout_ms);
    if (r < 0) return errno == EINTR ? EINTR : kNoKeyboard;
    if (r == 0) return kNoByte;
    if (p[1].revents != 0) {
        char drained[64];
        while (read(WakeFds[0], drained, sizeof drained) > 0) {}
        return EINTR;
    }
    ssize_t n = read(KeyFd, out, 1);
    if (n == 1) return 0;
    if (n < 0 && errno == EINTR) return EINTR;
    if (n < 0 && errno == EAGAIN) return kNoByte;
    return kNoKeyboard;  // end of input, or the line hung up
}

void CheckedWrite(const char* bytes, size_t count)
{
    if (count == 0) return;
    int err = Terminal.Write(bytes, count);
    if (err != 0 && !Ending) RunTimeError(FileErrorNumber(err), kPlaceConsoleWrite);
}

// Async-signal-safe: only write and tcsetattr.
void LeaveRawMode()
{
    static const char kReset[] = "\x1b[0m\x1b[?25h";
    if (Host.IsTerminal) {
        ssize_t ignored = write(STDOUT_FILENO, kReset, sizeof kReset - 1);
        (void)ignored;
    }
    if (RawModeOn) {
        tcsetattr(KeyFd, TCSANOW, &SavedModes);
        RawModeOn = 0;
    }
}

void EnterRawMode()
{
    if (KeyFd < 0 || RawModeOn) return;
    struct termios raw = SavedModes;
    // Ctrl-C and Ctrl-Z stay signals; keys come one by one, unechoed and untranslated.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(KeyFd, TCSANOW, &raw) == 0) RawModeOn = 1;
}

void ReadTerminalSize()
{
    struct winsize ws;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        Host.Rows = ws.ws_row;
        Host.Columns = ws.ws_col;
    }
}

// ---- Escape sequences ----

void Append(const char* bytes, size_t count)
{
    if (OutLength + count > sizeof Out) {
        CheckedWrite(Out, OutLength);
        OutLength = 0;
    }
    std::memcpy(Out + OutLength, bytes, count);
    OutLength += count;
}

void AppendNumber(int n)
{
    char digits[12];
    int length = 0;
    do digits[length++] = static_cast<char>('0' + n % 10);
    while ((n /= 10) > 0);
    while (length > 0) Append(&digits[--length], 1);
}

void AppendCursorTo(int x, int y)
{
    Append("\x1b[", 2);
    AppendNumber(y);
    Append(";", 1);
    AppendNumber(x);
    Append("H", 1);
}

// PC colours run blue-green-cyan-red; the terminal's run red-green-yellow-blue.
const int kAnsiFromPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendColours(const CellColours& c)
{
    Append("\x1b[0", 3);
    if (c.Foreground != kDefaultColour) {
        Append(c.Foreground >= 8 ? ";9" : ";3", 2);
        AppendNumber(kAnsiFromPc[c.Foreground & 7]);
    }
    if (c.Background != kDefaultColour) {
        Append(";4", 2);
        AppendNumber(kAnsiFromPc[c.Background & 7]);
    }
    if (c.Blink) Append(";5", 2);
    Append("m", 1);
}

void AppendGlyph(uint8_t c)
{
    char utf8[3];
    Append(utf8, AppendGlyphUtf8(c, utf8));
}

bool SameColours(const CellColours& a, const CellColours& b)
{
    return a.Foreground == b.Foreground && a.Background == b.Background && a.Blink == b.Blink;
}

void ForgetGlass()
{
    for (int y = 0; y < kScreenRows; ++y) {
        Host.RowChanged[y] = true;
        for (int x = 0; x < kScreenColumns; ++x) {
            Host.Known[y][x] = false;
            Host.Owned[y][x] = true;
        }
    }
    Host.ShownX = Host.ShownY = 0;
    Host.ShownColoursKnown = false;
}

}  // namespace

const TerminalPort kUnixTerminal = {UnixWrite, UnixReadByte};
TerminalPort Terminal = kUnixTerminal;

// ---- Sending ----

void SendScreenChanges()
{
    if (RedrawRequested) {
        RedrawRequested = 0;
        EnterRawMode();
        ReadTerminalSize();
        ForgetGlass();
    }
    OutLength = 0;
    Append("\x1b[?25l", 6);   // no cursor flicker while cells change
    size_t empty = OutLength;
    int rows = Host.Rows < kScreenRows ? Host.Rows : kScreenRows;
    int columns = Host.Columns < kScreenColumns ? Host.Columns : kScreenColumns;
    for (int y = 0; y < rows; ++y) {
        // Only rows written since the last send can differ from the glass.
        if (!Host.RowChanged[y]) continue;
        Host.RowChanged[y] = false;
        for (int x = 0; x < columns; ++x) {
            const Cell& cell = Screen[y][x];
            Cell& shown = Host.Shown[y][x];
            if (!Host.Owned[y][x]) continue;
            if (Host.Known[y][x] && shown.Char == cell.Char && SameColours(shown.Colours, cell.Colours))
                continue;
            if (Host.ShownX != x + 1 || Host.ShownY != y + 1) AppendCursorTo(x + 1, y + 1);
            if (!Host.ShownColoursKnown || !SameColours(Host.ShownColours, cell.Colours)) {
                AppendColours(cell.Colours);
                Host.ShownColours = cell.Colours;
                Host.ShownColoursKnown = true;
            }
            AppendGlyph(cell.Char);
            shown = cell;
            Host.Known[y][x] = true;
            Host.ShownX = x + 2;
            Host.ShownY = y + 1;
            if (Host.ShownX > Host.Columns) Host.ShownX = 0;  // pending wrap: position unsure
        }
    }
    int cx = Console.CursorX < Host.Columns ? Console.CursorX : Host.Columns;
    int cy = Console.CursorY < Host.Rows ? Console.CursorY : Host.Rows;
    if (OutLength == empty && cx == Host.ShownX && cy == Host.ShownY) return;
    if (cx != Host.ShownX || cy != Host.ShownY) AppendCursorTo(cx, cy);
    Host.ShownX = cx;
    Host.ShownY = cy;
    Append("\x1b[?25h", 6);
    CheckedWrite(Out, OutLength);
    OutLength = 0;
}

void SendStreamByte(uint8_t c)
{
    if (StreamLength + 3 > sizeof Stream) SendStream();
    if (c == '\n') {
        Stream[StreamLength++] = '\n';
        SendStream();   // whole lines go out as they are ended
    } else
        StreamLength += AppendGlyphUtf8(c, Stream + StreamLength);
}

void SendStream()
{
    size_t length = StreamLength;
    StreamLength = 0;
    CheckedWrite(Stream, length);
}

void SendBell()
{
    CheckedWrite("\a", 1);
}

void SendScrollUp(int top, int bottom)
{
    if (bottom > Host.Rows) bottom = Host.Rows;
    if (top < bottom) {
        OutLength = 0;
        Append("\x1b[", 2);
        AppendNumber(top);
        Append(";", 1);
        AppendNumber(bottom);
        Append("r", 1);
        AppendCursorTo(1, bottom);
        Append("\x1b" "D\x1b[r", 5);   // index at the bottom margin, then margins off
        CheckedWrite(Out, OutLength);
        OutLength = 0;
        for (int y = top; y <= bottom; ++y) Host.RowChanged[y - 1] = true;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < kScreenColumns; ++x) {
                Host.Shown[y - 1][x] = Host.Shown[y][x];
                Host.Known[y - 1][x] = Host.Known[y][x];
            }
        Host.ShownX = Host.ShownY = 0;  // margins off sends the cursor home
    }
    if (bottom >= 1 && bottom <= kScreenRows) {
        Host.RowChanged[bottom - 1] = true;
        for (int x = 0; x < kScreenColumns; ++x) Host.Known[bottom - 1][x] = false;
    }
}

// ---- Keys ----

void DiscardPendingKeys()
{
    TypeAheadCount = 0;
    if (KeyFd >= 0) tcflush(KeyFd, TCIFLUSH);
}

int NextKeyByte(unsigned char* out, int timeout_ms)
{
    if (TypeAheadCount > 0) {
        *out = TypeAhead[TypeAheadHead];
        TypeAheadHead = (TypeAheadHead + 1) % sizeof TypeAhead;
        --TypeAheadCount;
        return 0;
    }
    for (;;) {
        int r = Terminal.ReadByte(out, timeout_ms);
        if (r != EINTR) return r;
        if (BreakRequested) return kKeyBreak;
        if (RedrawRequested) SendScreenChanges();
    }
}

namespace {

void KeepTypedAhead(unsigned char c)
{
    if (TypeAheadCount == sizeof TypeAhead) return;
    TypeAhead[(TypeAheadHead + TypeAheadCount) % sizeof TypeAhead] = c;
    ++TypeAheadCount;
}

// Asks the terminal where its cursor is ("ESC [ row ; col R"). Keys typed
// ahead of the answer are kept for later reads.
bool AskCursorPosition(int* row, int* column)
{
    CheckedWrite("\x1b[6n", 4);
    unsigned char got[64];
    size_t length = 0;
    while (length < sizeof got) {
        unsigned char c;
        int r = Terminal.ReadByte(&c, 500);
        if (r == EINTR) continue;
        if (r != 0) break;
        got[length++] = c;
        if (c != 'R') continue;
        // Find the answer's start and read it.
        for (size_t s = length; s-- > 0;) {
            if (got[s] != 0x1b) continue;
            int values[2] = {0, 0}, which = 0;
            size_t i = s + 1;
            bool ok = i < length && got[i] == '[';
            for (++i; ok && i + 1 < length; ++i) {
                if (got[i] >= '0' && got[i] <= '9')
                    values[which] = values[which] * 10 + (got[i] - '0');
                else if (got[i] == ';' && which == 0)
                    which = 1;
                else
                    ok = false;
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
    if (WakeFds[1] >= 0) {
        ssize_t ignored = write(WakeFds[1], "", 1);
        (void)ignored;
    }
    errno = saved_errno;
}

void OnBreak(int)
{
    BreakRequested = 1;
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
    if (WakeFds[0] >= 0) return;
    if (pipe(WakeFds) != 0) {
        WakeFds[0] = WakeFds[1] = -1;
        return;
    }
    for (int fd : WakeFds) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

void OnSuspend(int)
{
    int saved_errno = errno;
    // The shell's "Stopped" line goes below our screen, not over it.
    static const char kBottomRow[] = "\x1b[999;1H";
    if (Host.IsTerminal) {
        ssize_t ignored = write(STDOUT_FILENO, kBottomRow, sizeof kBottomRow - 1);
        (void)ignored;
    }
    LeaveRawMode();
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
    RedrawRequested = 1;
    errno = saved_errno;
}

void OnTerminate(int sig)
{
    LeaveRawMode();
    signal(sig, SIG_DFL);
    raise(sig);
}

void Handle(int sig, void (*handler)(int))
{
    struct sigaction sa = {};
    sa.sa_handler = handler;   // no SA_RESTART: a key wait must wake up
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

}  // namespace

// ---- Start and stop ----

void StartTerminal()
{
    Started = true;
    Ending = false;
    Host.IsTerminal = isatty(STDOUT_FILENO) == 1;
    KeyFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (KeyFd >= 0 && tcgetattr(KeyFd, &SavedModes) != 0) {
        close(KeyFd);
        KeyFd = -1;
    }
    if (KeyFd >= 0) OpenWakePipe();
    Handle(SIGINT, OnBreak);
    Handle(SIGTERM, OnTerminate);
    Handle(SIGHUP, OnTerminate);
    Handle(SIGQUIT, OnTerminate);
    signal(SIGPIPE, SIG_IGN);
    if (KeyFd >= 0) {
        Handle(SIGTSTP, OnSuspend);
        Handle(SIGCONT, OnRedraw);
        EnterRawMode();
    }
    if (!Host.IsTerminal) return;
    Handle(SIGWINCH, OnRedraw);
    ReadTerminalSize();
    int row = 1, column = 1;
    if (KeyFd >= 0 && AskCursorPosition(&row, &column)) {
        if (row > kScreenRows) {
            // Scroll the terminal so the cursor's line becomes our last row.
            OutLength = 0;
            AppendCursorTo(1, Host.Rows);
            for (int i = kScreenRows; i < row; ++i) Append("\n", 1);
            CheckedWrite(Out, OutLength);
            OutLength = 0;
            row = kScreenRows;
        }
        if (row < 1) row = 1;
        if (column < 1) column = 1;
        if (column > kScreenColumns) column = kScreenColumns;
    } else {
        CheckedWrite("\x1b[H\x1b[2J", 7);   // nowhere known: start on a clean screen
        row = column = 1;
    }
    Console.CursorX = column;
    Console.CursorY = row;
    Host.ShownX = 0;   // send the cursor once
    Host.ShownY = 0;
}

void StopTerminal()
{
    if (!Started) return;
    Started = false;
    Ending = true;
    if (Host.IsTerminal) {
        SendScreenChanges();
        // On a terminal with fewer rows the cursor was held on the last one,
        // over what we drew: a fresh line keeps the shell from writing there.
        if (Console.CursorY > Host.Rows) CheckedWrite("\r\n", 2);
    } else {
        SendStream();
    }
    LeaveRawMode();
    signal(SIGTSTP, SIG_DFL);
    signal(SIGCONT, SIG_DFL);
    signal(SIGWINCH, SIG_DFL);
    if (KeyFd >= 0) close(KeyFd);
    KeyFd = -1;
}

void ResetHost()
{
    bool is_terminal = Host.IsTerminal;
    Host = HostTerminal{};
    Host.IsTerminal = is_terminal;
    TypeAheadCount = 0;
    OutLength = 0;
    StreamLength = 0;
    RedrawRequested = 0;
}
