// The keyboard's modes: raw for keys, as found at the end, and the size.
#include "terminal.h"

#include <cerrno>
#include <termios.h>

namespace {

// A change that a signal broke off (the SIGCONT after a stop, say) is made
// again. Async-signal-safe.
bool SetModes(const struct termios& modes)
{
    int r;
    do r = tcsetattr(Modes.KeyFd, TCSANOW, &modes);
    while (r != 0 && errno == EINTR);
    return r == 0;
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
    // From the background this stops the job (SIGTTOU) until it is brought
    // to the foreground.
    if (SetModes(raw)) Modes.RawModeOn = 1;
    return Modes.RawModeOn != 0;
}

void LeaveRawMode()
{
    int saved_errno = errno;
    if (Modes.RawModeOn) {
        SetModes(Modes.SavedModes);
        Modes.RawModeOn = 0;
    }
    errno = saved_errno;
}

void ReadTerminalSize()
{
    int rows = 0, columns = 0;
    if (Terminal.Size(&rows, &columns) == 0 && rows > 0 && columns > 0) {
        KnownTerminal.Rows = rows;
        KnownTerminal.Columns = columns;
    }
}

void ReenterTerminal()
{
    if (Modes.RawModeWanted) EnterRawMode();
    ReadTerminalSize();
}
