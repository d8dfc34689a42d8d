// The Unix terminal behind the console: its byte seam, where the run stands
// with it (one phase), what it is known to show, and what the back end's
// rooms share with each other.
//
// Rooms: tty_port (the byte seam and the one wait), raw_mode, signals,
// terminal_kind, phase, escapes (the byte builders), glass (what the
// terminal shows), screen_output (sending cells), hand_back (everything a
// signal handler writes), device (start, stop, reset), key_input.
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
/// Bytes of one escape sequence follow each other closely; a lone Esc does not.
constexpr int kSequenceGapMs = 50;
/// What a reader that takes nothing more may hold the end of the run for,
/// all of the hand-back's writes (the signal handlers' too) together.
constexpr int kHandBackBoundMs = 1000;

/// The terminal's bytes; tests point these elsewhere.
struct TerminalPort {
    /// Writes all count bytes to standard output; returns 0 or an errno value.
    int (*Write)(const char* bytes, size_t count);
    /// Reads one key byte into *out within timeout_ms (-1: wait); returns 0,
    /// kNoByte, kNoKeyboard, or EINTR when a signal came first.
    int (*ReadByte)(unsigned char* out, int timeout_ms);
    /// Puts the terminal's rows and columns in *rows and *columns; returns 0
    /// or an errno value.
    int (*Size)(int* rows, int* columns);
    /// Returns whether standard output is a terminal.
    bool (*IsTerminal)();
    /// Returns the controlling terminal opened for keys and modes, or -1.
    int (*OpenKeyboard)();
    /// Writes what it can within the end's bound (WriteWithin); returns
    /// whether all went. Async-signal-safe: the hand-back's writes.
    bool (*WriteBounded)(const char* bytes, size_t count);
};
extern TerminalPort       Terminal;
extern const TerminalPort kUnixTerminal;

// ---- The byte seam (tty_port.cpp) ----

/// WaitFor's answers besides an errno value.
enum WaitResult { kWaitTimedOut = 0, kWaitReady = 1, kWaitWoken = 2 };
/// Waits up to timeout_ms (-1: for ever) until fd has one of events, or a
/// signal handler wakes the wait; the wake-up bytes are drained. Returns a
/// WaitResult, or -errno. Every wait of the back end is this one; where a
/// system's poll() on a terminal is unreliable, a select() fallback goes here.
int WaitFor(int fd, short events, int timeout_ms);
/// Writes to standard output what it can before the end's bound runs out
/// (a stop's own bound when the end has not begun); returns true when all
/// went. Never touches the descriptor's file status flags: a timer breaks a
/// write that blocks. Async-signal-safe.
bool WriteWithin(const char* bytes, size_t count);
/// From now on the run is ending: every bounded write shares one bound.
/// Async-signal-safe.
void StartEndBound();
/// The end has not begun (reset).
void ForgetEndBound();
/// Makes the timer that bounds a blocked write.
void PrepareBoundedWrites();
/// Ends the run with the console-write error report unless the run is ending.
void CheckedWrite(const char* bytes, size_t count);

// ---- Where the run stands (phase.cpp) ----

/// Where the run stands with the terminal. Each phase's data lives in
/// KnownTerminal; the moves between phases are the table in phase.cpp.
enum class GlassPhase : int {
    kUntouched,   // nothing of ours went out: the terminal is as it was found
    kLines,       // lines written into the user's terminal at its cursor
    kFullScreen,  // the full screen on the normal screen, every cell ours
    kAlternate,   // the full screen on the terminal's alternate screen
    kStopped,     // stopped by the user: the shell has the terminal
    kHandedOver,  // a report shown on the terminal writes to it
    kHandedBack,  // the run is over: the terminal is the user's again
};
constexpr int kPhaseCount = 7;

/// Returns whether the table lets the run go from phase from to phase to.
bool PhaseMayGo(GlassPhase from, GlassPhase to);
/// Goes to phase to when the table lets it from the phase in force; returns
/// whether it did. Async-signal-safe.
bool EnterPhase(GlassPhase to);
/// The phase in force.
GlassPhase CurrentPhase();
/// Back from a stop: the phase the run goes on in. A full screen is taken
/// over again at its next send; lines go on below the shell's. Async-signal-safe.
void ResumePhase();
/// Whether a full screen is on the terminal (either screen).
bool FullScreenShown();
/// Whether the run writes to the terminal as a plain text stream (a report
/// shown there took it over, or the run is over).
bool PastFullScreen();

// ---- What the terminal is and shows ----

/// What the terminal named by TERM takes, from its environment and locale.
struct TerminalKind {
    bool Escapes = false;    // escape sequences are taken
    bool Alternate = false;  // the full screen goes on an alternate screen
    bool Utf8 = true;        // UTF-8 is taken; else only ASCII and the line-drawing set
};
/// What a terminal with these TERM, TMUX and STY values (null: unset) and
/// this locale takes (terminal_kind.cpp).
TerminalKind TerminalKindFrom(const char* term, const char* tmux, const char* sty, bool utf8_locale);

/// What the terminal shows, as far as we know.
struct KnownTerminalState {
    volatile sig_atomic_t Phase = static_cast<int>(GlassPhase::kUntouched);
    volatile sig_atomic_t BeforeStop = static_cast<int>(GlassPhase::kUntouched);
    TerminalKind          Kind;
    bool                  IsTerminal = false;   // standard output is a terminal: escapes allowed
    bool                  LineDrawing = false;  // the line-drawing set is in force (within one send only)
    int                   Rows = kScreenRows;   // the terminal's size; cells beyond it are cut off
    int                   Columns = kScreenColumns;
    Cell                  Shown[kScreenRows][kScreenColumns];
    bool                  Known[kScreenRows][kScreenColumns] = {};  // Shown matches the glass
    bool                  Stale[kScreenRows] = {};                  // rows to send whether changed or not
    bool                  PaintAll = false;  // full screen: every cell ours, what lies outside ours to clear
    int                   ShownX = 0, ShownY = 0;  // terminal cursor; 0: unknown
    bool                  ShownColoursKnown = false;
    CellColours           ShownColours;
    // Lines in the user's terminal: positions count from the cursor's own
    // line, which shows the model's bottom row; LinesDown line ends sent
    // since, so rows above that many are surely on the glass.
    int LinesDown = 0;
    // Whether each row holds text, as last counted; counted again once it changed.
    bool HoldsText[kScreenRows] = {};
    bool HoldsTextStale[kScreenRows] = {};
};
extern KnownTerminalState KnownTerminal;

/// The terminal's modes and the signals' wake-up.
struct TerminalModesState {
    int KeyFd = -1;  // the controlling terminal, read for keys
    // The signal handlers write a byte here and the waits poll it too, so a
    // signal that lands just before a wait starts still ends it.
    int                   WakeFds[2] = { -1, -1 };
    struct termios        SavedModes = {};
    volatile sig_atomic_t RawModeOn = 0;
    bool                  RawModeWanted = false;  // keys are read: raw again after a resume
    DeviceLife            Life = DeviceLife::Idle;
    // After a Ctrl-C the reader may never take another byte: what is still
    // written goes out within the end's bound (1), or, once one did not, not at all (2).
    volatile sig_atomic_t OutputStuck = 0;
};
extern TerminalModesState Modes;

/// The bytes on their way to the terminal, and the hand-back a signal
/// handler may write.
struct ScreenOutputState {
    // Big enough for a whole screen of changes, so a flush is one write.
    char   Bytes[1 << 17];
    size_t Length = 0;
    // What a signal handler writes at the end, each text twice so that it
    // always finds a whole one: the last screen row by row, each row rebuilt
    // only when what it shows changed, and where the prompt goes.
    char                  LastRows[kScreenRows][2][2048];
    volatile sig_atomic_t LastRowLength[kScreenRows][2] = {};
    volatile sig_atomic_t LastRowIndex[kScreenRows] = {};
    bool                  LastRowStale[kScreenRows] = {};
    volatile sig_atomic_t LastRowsReady = 0;  // the last screen is kept
    char                  Place[2][256];
    volatile sig_atomic_t PlaceLength[2] = { 0, 0 };
    volatile sig_atomic_t PlaceIndex = 0;
};
extern ScreenOutputState Output;

/// Key bytes given back while a UTF-8 character turned out to be none.
struct KeyInputState {
    unsigned char TypeAhead[256];
    size_t        Head = 0, Count = 0;
};
extern KeyInputState KeyInput;

// ---- Raw mode (raw_mode.cpp) ----

/// Switches the keyboard to raw mode for keys; returns false when there is
/// none to switch. A job in the background stops here, before anything of
/// ours reaches the terminal.
bool EnterRawMode();
/// The keyboard's modes as they were found. Async-signal-safe.
void LeaveRawMode();
/// Raw mode on again after a resume, if it was on; the size read again.
void ReenterTerminal();
/// Reads the terminal's size into KnownTerminal.
void ReadTerminalSize();

// ---- Signals (signals.cpp) ----

/// Catches the signals the run acts on; one the caller left ignored stays so.
void CatchSignals(bool keyboard, bool terminal);
/// Puts the job-control and resize signals back to their defaults.
void ReleaseSignals();
/// Returns whether a resume or resize asked for a redraw.
bool RedrawPending();
/// Returns whether a resume or resize asked for a redraw, and clears it:
/// the one place that clears it.
bool TakeRedrawRequest();
/// Returns whether the redraw follows a resume, and clears that.
bool TakeResume();
/// Asks for a redraw as a resize does (tests, the virtual terminal).
void RequestRedraw();
/// Forgets a pending redraw (reset).
void ForgetRedraw();

// ---- Escapes (escapes.cpp) ----

/// Writes n's decimal digits at out; returns their count. Async-signal-safe.
size_t FormatNumber(int n, char* out);
/// Adds bytes to the output buffer (sent at once when it is full).
void AppendOut(const char* bytes, size_t count);
/// Adds a NUL-terminated text.
void AppendText(const char* text);
/// Adds the cursor move to terminal position (x, y).
void AppendCursorTo(int x, int y);
/// Adds the scroll margins top..bottom.
void AppendMargins(int top, int bottom);
/// Lines in the user's terminal: adds the move to model position (x, y),
/// counted from the cursor's line, and takes that as the cursor's place.
void AppendCursorMove(int x, int y);
/// Adds the SGR sequence for colours c as they show.
void AppendColours(const CellColours& c);
/// Adds code-page-437 byte c as the terminal takes it. The one place a
/// glyph is encoded for the terminal.
void AppendGlyph(uint8_t c);
/// Back to the terminal's own character set, if a send left it.
void AppendEndOfLineDrawing();
/// Sends the output buffer in one write and empties it.
void SendOutput();
/// Forgets the output buffers' contents.
void ResetScreenOutput();

// ---- The glass (glass.cpp) ----

/// Rows of the model the terminal can show at once.
int ShownRows();
/// Columns of the model the terminal can show.
int ShownColumns();
/// Lines in the user's terminal: whether model row y is surely on the glass.
bool RowReachable(int y);
/// The glass is unknown: every row is sent again, the cursor and colours too.
void ForgetGlass();
/// The cursor and colours are unknown.
void ForgetCursor();
/// Rows top..bottom of the glass moved up one; keep_known: what they
/// showed moved with them.
void ShiftGlassUp(int top, int bottom, bool keep_known);
/// The lowest model row whose known cells hold text; 0 when none.
int LowestRowOfOurs();
/// Acts on a resume or a resize before the next send.
void HandleRedraw();

// ---- The hand-back (hand_back.cpp) ----

/// Prepares, after a send, the hand-back a signal handler would write.
void UpdateHandBack();
/// What row y (1-based) of the glass shows changed: its part of the last
/// screen is built again, and whether it holds text counted again.
void GlassRowChanged(int y);
/// Hands the terminal back: every change made so far undone (the alternate
/// screen left, the character set and colours the terminal's own, the
/// cursor shown); at_end the last screen is written into the normal screen
/// and the cursor goes to the start of the row below our lowest. Once per
/// change. Async-signal-safe.
void WriteHandBack(bool at_end);
/// As WriteHandBack at the end, but each write checked: a report shown on
/// the terminal takes it over.
void SendHandBack();

// ---- Screen output (screen_output.cpp) ----

/// Lines written into the user's terminal: the terminal's cursor line is
/// this model row.
constexpr int kCursorLineRow = kScreenRows;

// ---- Key input (key_input.cpp) ----

/// Reads the next key byte into *out, waiting at most timeout_ms (-1: for
/// ever) and acting on signals in between; returns 0, kNoByte, kNoKeyboard
/// or kKeyBreak.
int NextKeyByte(unsigned char* out, int timeout_ms);
/// Puts count bytes back in front of the typed-ahead ones, to be read next.
void GiveBackKeyBytes(const unsigned char* bytes, size_t count);
/// Forgets typed-ahead bytes.
void ResetKeyInput();
