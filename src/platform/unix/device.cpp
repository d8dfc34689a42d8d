// The terminal as the console's device: taking it over at the start,
// handing it over to a report, and giving it back at the end.
#include "terminal.h"

#include <cstdlib>
#include <termios.h>
#include <unistd.h>
#include "common/system_text.h"
#include "console/device.h"
#include "console/plain_stream.h"

TerminalModesState Modes;

DeviceStart StartDevice()
{
    DeviceStart start;
    Modes.Life = DeviceLife::Started;
    KnownTerminal.Kind = TerminalKindFrom(getenv("TERM"), getenv("TMUX"), getenv("STY"), LocaleIsUtf8());
    KnownTerminal.IsTerminal = Terminal.IsTerminal() && KnownTerminal.Kind.Escapes;
    PlainStream.Utf8 = KnownTerminal.Kind.Utf8;
    Modes.KeyFd = Terminal.OpenKeyboard();
    if (Modes.KeyFd >= 0 && tcgetattr(Modes.KeyFd, &Modes.SavedModes) != 0) {
        close(Modes.KeyFd);
        Modes.KeyFd = -1;
    }
    PrepareBoundedWrites();
    CatchSignals(Modes.KeyFd >= 0, KnownTerminal.IsTerminal);
    if (!KnownTerminal.IsTerminal) return start;
    ReadTerminalSize();
    // Nothing is asked of the terminal: lines go out from where its cursor
    // stands, counted from its line, the model's bottom row; a full screen
    // first brings its rows in below it.
    KnownTerminal.ShownX = 0;
    KnownTerminal.ShownY = kCursorLineRow;
    start.Row = kCursorLineRow;
    return start;
}

void StopDevice()
{
    if (Modes.Life != DeviceLife::Started) return;
    Modes.Life = DeviceLife::Ending;
    if (DeviceShowsCells()) {
        SendChanges();
    } else {
        SendStream();
    }
    StartEndBound();
    WriteHandBack(true);
    LeaveRawMode();
    EnterPhase(GlassPhase::kHandedBack);
    ReleaseSignals();
    if (Modes.KeyFd >= 0) close(Modes.KeyFd);
    Modes.KeyFd = -1;
}

void HandOverDevice()
{
    SendChanges();
    SendHandBack();
    EnterPhase(GlassPhase::kHandedOver);
}

void ResetDevice()
{
    const bool         is_terminal = KnownTerminal.IsTerminal;
    const TerminalKind kind = KnownTerminal.Kind;
    KnownTerminal = KnownTerminalState {};
    KnownTerminal.IsTerminal = is_terminal;
    KnownTerminal.Kind = kind;
    KnownTerminal.ShownY = kCursorLineRow;
    ResetKeyInput();
    ResetScreenOutput();
    ForgetRedraw();
    ForgetEndBound();
    Modes.OutputStuck = 0;
}

bool DeviceShowsCells() { return KnownTerminal.IsTerminal && !PastFullScreen(); }

void DiscardPendingKeys()
{
    ResetKeyInput();
    if (Modes.KeyFd >= 0 && Modes.RawModeOn) tcflush(Modes.KeyFd, TCIFLUSH);
}
