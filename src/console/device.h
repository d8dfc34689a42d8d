// The device the console is shown on and read from. Each platform's back end
// provides these functions; the console model reaches the device only here,
// and the back end only reads the model (display memory, marks, cursor).
#pragma once
#include <csignal>
#include <cstddef>
#include <cstdint>

/// Where the device's cursor stood when it was taken over.
struct DeviceStart {
    int Column = 1;  // 1-80
    int Row = 1;     // 1-25
};

/// One key: its character code, or code 0 and the PC scan code.
struct Key {
    int  Code = 0;
    int  Scan = 0;
    bool Break = false;       // Ctrl-C came instead of a key
    bool NoKeyboard = false;  // no keyboard to read from, or its input ended
};

/// A key without a character: code 0 and its scan code.
inline Key ScanKey(int scan)
{
    Key k;
    k.Scan = scan;
    return k;
}

/// A key with a character.
inline Key CharKey(int code)
{
    Key k;
    k.Code = code;
    return k;
}

/// Set when Ctrl-C (Ctrl-Break) was pressed, the console acts on it; 2 when
/// a second one came before the first was acted on.
extern volatile sig_atomic_t BreakRequested;

/// Returns whether a second Ctrl-C came while the first still waits to be
/// acted on: a file call then ends the run at once, so a walk through an
/// endless log never has to get to where the first one would be.
inline bool SecondBreak() { return BreakRequested > 1; }

/// Takes the device over: input modes, signals, size, where the cursor stands.
DeviceStart StartDevice();
/// Puts the device back as it was found; safe to call more than once. Write
/// failures are no longer reported.
void StopDevice();
/// Another writer (a report shown on the terminal) takes the device over:
/// the cursor to the start of the row below our lines, the device's own
/// colours. From then on the console writes to it as a plain text stream, at
/// its cursor, and the end of the run leaves that cursor where it stands.
void HandOverDevice();
/// Forgets what the device is known to show, without touching it (tests).
void ResetDevice();
/// True when the device shows cells (a terminal); false when the console's
/// output is a plain text stream (a pipe or a file).
bool DeviceShowsCells();

/// Brings the device up to date with the rows of display memory marked as
/// changed, and the cursor. The console clears the marks afterwards.
void SendChanges();
/// Plain stream: writes count bytes of text (console/plain_stream.h).
void SendStreamBytes(const char* bytes, size_t count);
/// The character path: brings the device up to date with the rows marked as
/// changed, as SendChanges does, but its cursor may stay where the last cell
/// went; the next SendChanges puts it where the model's stands.
void SendWrittenCells();
/// Rings the bell.
void SendBell();
/// Display memory's screen rows top..bottom (full width) moved up one row;
/// the device's picture moves with them.
void SendScrollUp(int top, int bottom);

/// Forgets keys typed ahead.
void DiscardPendingKeys();
/// Waits for one key, skipping input that is no key.
Key ReadKey();
