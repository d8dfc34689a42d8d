// The Unix terminal behind the console: its byte seam, what it is known to
// show, and what the back end's rooms (modes and signals, screen output, key
// input) share with each other.
#pragma once
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <termios.h>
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
    /// Writes all count bytes to standard output; returns 0 or an errno value.
    int (*Write)(const char* bytes, size_t count);
    /// Reads one key byte into *out within timeout_ms (-1: wait); returns 0,
    /// kNoByte, kNoKeyboard, or EINTR when a signal came first.
    int (*ReadByte)(unsigned char* out, int timeout_ms);
    /// Puts the terminal's rows and columns in *rows and *columns; returns 0
    /// or an errno value. May be null.
    int (*Size)(int* rows, int* columns);
};
extern TerminalPort       Terminal;
extern const TerminalPort kUnixTerminal;

/// What the terminal is and shows, as far as we know.
struct KnownTerminalState {
    bool        IsTerminal = false;   // standard output is a terminal: escapes allowed
    bool        Utf8 = true;          // the locale takes UTF-8; else only ASCII and the line-drawing set
    bool        LineDrawing = false;  // the line-drawing set is in force (within one send only)
    int         Rows = kScreenRows;   // the terminal's size; cells beyond it are cut off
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
    // Lines in the user's terminal, when it is shorter than the screen: the
    // model's rows that went up past its top row, so its row t shows row
    // t + RowsAbove of the model (a full screen shows rows 1.. as they are).
    int RowsAbove = 0;
    // A report shown on the terminal writes to it: our own lines go on at
    // its cursor as plain text, and the end leaves that cursor alone.
    bool HandedOver = false;
    // The full screen goes on the terminal's alternate screen, so the user's
    // lines on the normal one are never touched; at the end the last screen
    // is written into the normal one below them.
    bool TakesAlternate = false;
    bool Alternate = false;      // the full screen took the alternate screen
    bool AskAtTakeOver = false;  // the first full screen first asks where the user's text ends
    // Lines written into the user's terminal without knowing where its
    // cursor stands: positions are counted from the cursor's own line, which
    // shows this model row (0: positions are the terminal's own).
    int LineRow = 0;
    int LinesDown = 0;  // line ends sent since: rows above that many are surely on the glass
};
extern KnownTerminalState KnownTerminal;

/// The terminal's modes and the signals' wake-up (terminal_modes.cpp).
struct TerminalModesState {
    int KeyFd = -1;  // the controlling terminal, read for keys
    // The signal handlers write a byte here and the key wait polls it too,
    // so a signal that lands just before the wait starts still ends the wait.
    int                   WakeFds[2] = { -1, -1 };
    struct termios        SavedModes = {};
    volatile sig_atomic_t RawModeOn = 0;
    bool                  RawModeWanted = false;  // keys or an answer are read: raw again after a resume
    bool                  Started = false;
    bool                  Ending = false;  // shutting down: write failures no longer reported
    // After a Ctrl-C the reader may never take another byte: what is still
    // written goes out within a bound (1), or, once one did not, not at all (2).
    volatile sig_atomic_t OutputStuck = 0;
    // The cursor-position answer is still on its way, due by AnswerDueMs on
    // the monotonic clock; until then its bytes are no keys, and the terminal
    // is not handed back before it came.
    volatile sig_atomic_t AnswerOwed = 0;
    volatile long long    AnswerDueMs = 0;
};
extern TerminalModesState Modes;

/// The bytes on their way to the terminal (screen_output.cpp).
struct ScreenOutputState {
    // Big enough for a whole screen of changes, so a flush is one write.
    char   Bytes[1 << 17];
    size_t Length = 0;
    // Two hand-back texts, so a signal handler always finds a whole one;
    // room for the last screen written into the normal screen.
    char                  HandBack[2][1 << 16];
    volatile sig_atomic_t HandBackLength[2] = { 0, 0 };
    volatile sig_atomic_t HandBackIndex = 0;
    volatile sig_atomic_t OnAlternate = 0;  // the live screen is on the terminal's alternate screen
};
extern ScreenOutputState Output;

/// Key bytes read early, while the start-up waited for the cursor's answer
/// or while a UTF-8 character turned out to be none (key_input.cpp).
struct KeyInputState {
    unsigned char TypeAhead[256];
    size_t        Head = 0, Count = 0;
};
extern KeyInputState KeyInput;

extern volatile sig_atomic_t RedrawRequested;  // resumed or resized
extern volatile sig_atomic_t Resumed;          // continued after a stop

// ---- Modes and signals (terminal_modes.cpp) ----

/// Raw mode on again after a resume, if it was on; the size read again.
void ReenterTerminal();
/// Switches the keyboard to raw mode for keys or an answer; returns false
/// when there is none to switch. A change a signal broke off is made again.
bool EnterRawMode();
/// Before the first full screen on the normal screen: asks where the cursor
/// stands, so that only the user's lines go up into the scrollback (when
/// AskAtTakeOver).
void AskWhereUserTextEnds();
/// Returns how long the next byte of an escape sequence may take: longer
/// while the cursor-position answer is still owed, so its bytes are never keys.
int KeySequenceGapMs();
/// The owed cursor-position answer was read (by the key decoder).
void CursorAnswerCame();
/// Writes to standard output what it can within timeout_ms; returns true
/// when all went. Async-signal-safe: for what must never block for ever.
bool WriteWithin(const char* bytes, size_t count, int timeout_ms);
/// Reads the terminal's size, where its cursor stands (asked when can_ask)
/// and how to get there at the first output; returns the model's start cursor.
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
/// Hands the terminal back: from the alternate screen, the last screen
/// written into the normal one below the user's lines; the cursor to the
/// start of the row below the lowest row that shows our output, the colours
/// reset. Async-signal-safe.
void WriteHandBack();
/// Points *bytes at what WriteHandBack would write now; returns their count (tests).
size_t HandBackBytes(const char** bytes);
/// Whether the terminal named by TERM is known to have an alternate screen.
bool TakesAlternateScreen();
/// Before a stop: back to the normal screen, whose lines the shell goes on
/// below; nothing of ours is written there. Async-signal-safe.
void LeaveAlternateScreen();

// ---- Key input (key_input.cpp) ----

/// Reads the next key byte into *out, waiting at most timeout_ms (-1: for
/// ever) and acting on signals in between; returns 0, kNoByte, kNoKeyboard
/// or kKeyBreak.
int NextKeyByte(unsigned char* out, int timeout_ms);
/// Keeps a byte read early (while asking for the cursor) for the key reads.
void KeepTypedAhead(unsigned char c);
/// Puts count bytes back in front of the typed-ahead ones, to be read next.
void GiveBackKeyBytes(const unsigned char* bytes, size_t count);
/// Forgets typed-ahead bytes.
void ResetKeyInput();
