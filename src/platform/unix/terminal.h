// The Unix terminal behind the console: its byte seam, what it is known to
// show, and what the back end's rooms (modes and signals, screen output, key
// input) share with each other.
#pragma once
#include <csignal>
#include <cstddef>
#include <cstdint>
#include "console/console.h"
#include "console/device.h"

/// ReadByte's answer when no byte came within the timeout.
constexpr int kNoByte = -1;
/// ReadByte's answer when there is no keyboard, or its input has ended.
constexpr int kNoKeyboard = -2;
/// NextKeyByte's answer when Ctrl-C came while it waited.
constexpr int kKeyBreak = -3;

/// The terminal's bytes; tests point these elsewhere.
struct TerminalPort {
    /// Writes all count bytes to standard output; 0 or an errno value.
    int (*Write)(const char* bytes, size_t count);
    /// One key byte within timeout_ms (-1: wait); 0, kNoByte, kNoKeyboard,
    /// or EINTR when a signal came first.
    int (*ReadByte)(unsigned char* out, int timeout_ms);
    /// The terminal's rows and columns; 0 or an errno value. May be null.
    int (*Size)(int* rows, int* columns);
};
extern TerminalPort       Terminal;
extern const TerminalPort kUnixTerminal;

/// What the terminal's glass shows, as far as we know.
struct GlassState {
    bool        IsTerminal = false;  // standard output is a terminal: escapes allowed
    int         Rows = kScreenRows;  // the terminal's size; cells beyond it are cut off
    int         Columns = kScreenColumns;
    Cell        Shown[kScreenRows][kScreenColumns];
    bool        Known[kScreenRows][kScreenColumns] = {};  // Shown matches the glass
    bool        Stale[kScreenRows] = {};                  // rows to send whether changed or not
    bool        PaintAll = false;        // every cell is ours to paint, and what lies outside ours to clear
    int         ShownX = 0, ShownY = 0;  // terminal cursor; 0: unknown
    bool        ShownColoursKnown = false;
    CellColours ShownColours;
    // Until the first output the terminal is left as it was found; then it
    // is brought to where the model's start cursor says (AnchorFeeds line
    // feeds at the bottom row, after a move there when AnchorToBottom).
    bool AnchorPending = false;
    bool AnchorToBottom = false;
    int  AnchorFeeds = 0;
    int  ContentRows = 0;         // top rows holding the user's earlier text
    int  FreeRow = 1;             // the first row below the user's text at the start
    bool Painted = false;         // the full screen has taken the terminal over
    bool ShellHasCursor = false;  // resumed with no full screen: the shell left the cursor on a fresh line
};
extern GlassState Glass;

extern volatile sig_atomic_t RedrawRequested;  // resumed or resized
extern volatile sig_atomic_t Resumed;          // continued after a stop

// ---- Modes and signals (terminal_modes.cpp) ----

/// Raw mode on again after a resume; the size read again.
void ReenterTerminal();
/// The terminal's size, where its cursor stands (asked when can_ask) and
/// how to get there at the first output; the model's start cursor.
DeviceStart TakeOverGlass(bool can_ask);
/// Ends the run with the console-write error report unless the run is ending.
void CheckedWrite(const char* bytes, size_t count);

// ---- Screen output (screen_output.cpp) ----

/// Adds bytes to the output buffer (sent at once when it is full).
void AppendOut(const char* bytes, size_t count);
/// Adds the cursor move to screen position (x, y).
void AppendCursorTo(int x, int y);
/// Sends the output buffer in one write and empties it.
void SendOutput();
/// After a resume or a resize: the glass is unknown, every row is sent again.
void ForgetGlass();
/// Forgets the output buffers' contents.
void ResetScreenOutput();
/// Hands the terminal back: the cursor to the start of the row below the
/// lowest row that shows our output, the colours reset. Async-signal-safe.
void WriteHandBack();
/// The bytes WriteHandBack would write now (tests).
size_t HandBackBytes(const char** bytes);

// ---- Key input (key_input.cpp) ----

/// The next key byte (0 or kNoKeyboard returned, byte in *out); waits at
/// most timeout_ms (-1: for ever). Signals in between are acted on.
int NextKeyByte(unsigned char* out, int timeout_ms);
/// Keeps a byte read early (while asking for the cursor) for the key reads.
void KeepTypedAhead(unsigned char c);
/// Forgets typed-ahead bytes.
void ResetKeyInput();
