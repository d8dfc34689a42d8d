// The host terminal behind the console: the byte seam, raw mode, signals,
// sending display memory, and reading key bytes.
#pragma once
#include <csignal>
#include <cstddef>
#include <cstdint>
#include "console.h"

/// ReadByte's answer when no byte came within the timeout.
constexpr int kNoByte = -1;
/// ReadByte's answer when there is no keyboard, or its input has ended.
constexpr int kNoKeyboard = -2;

/// The terminal's bytes; tests point these elsewhere.
struct TerminalPort {
    /// Writes all count bytes to standard output; 0 or an errno value.
    int (*Write)(const char* bytes, size_t count);
    /// One key byte within timeout_ms (-1: wait); 0, kNoByte, kNoKeyboard,
    /// or EINTR when a signal came first.
    int (*ReadByte)(unsigned char* out, int timeout_ms);
};
extern TerminalPort Terminal;
extern const TerminalPort kUnixTerminal;

/// What the terminal shows, as far as we know, and how to reach it.
struct HostTerminal {
    bool IsTerminal = false;    // standard output is a terminal: escapes allowed
    int  Rows = kScreenRows;    // the terminal's size; cells beyond it are cut off
    int  Columns = kScreenColumns;
    Cell Shown[kScreenRows][kScreenColumns];
    bool Known[kScreenRows][kScreenColumns] = {};  // Shown matches the glass
    bool Owned[kScreenRows][kScreenColumns] = {};  // written by us since start-up
    bool RowChanged[kScreenRows] = {};             // rows to look at on the next send
    int  ShownX = 0, ShownY = 0;                   // terminal cursor; 0: unknown
    bool ShownColoursKnown = false;
    CellColours ShownColours;
    bool RedrawAll = false;     // after resume or resize: send everything again
};
extern HostTerminal Host;

extern volatile sig_atomic_t BreakRequested;   // Ctrl-C seen
extern volatile sig_atomic_t RedrawRequested;  // resumed or resized

/// Raw mode, signal handlers, terminal size and cursor position.
void StartTerminal();
/// Puts modes, colours, cursor and handlers back; safe to call twice.
void StopTerminal();
/// Sends the cells that changed and the cursor, in one write.
void SendScreenChanges();
/// Plain output: one byte of the text stream (glyphs and line feeds only).
void SendStreamByte(uint8_t c);
/// Sends what the plain stream holds.
void SendStream();
/// Rings the bell.
void SendBell();
/// Scrolls screen rows top..bottom up one row on the terminal.
void SendScrollUp(int top, int bottom);
/// Forgets keys typed ahead.
void DiscardPendingKeys();
/// The next key byte (0 or kNoKeyboard returned, byte in *out); waits at
/// most timeout_ms (-1: for ever). Signals in between are acted on.
int NextKeyByte(unsigned char* out, int timeout_ms);
/// NextKeyByte's answer when Ctrl-C came while it waited.
constexpr int kKeyBreak = -3;

/// Resets the bookkeeping without touching the real terminal.
void ResetHost();
