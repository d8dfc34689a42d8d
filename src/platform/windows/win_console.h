// The Windows console behind the console model: its seam, what its screen
// buffer is known to show, and what the back end's rooms (start and stop,
// screen output, key input) share with each other.
#pragma once
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include "console/console.h"
#include "console/device.h"

/// ReadInput's answer when Ctrl-C or Ctrl-Break woke the wait.
constexpr int kInputBreak = -1;
/// ReadInput's answer when no input came in the time it was given.
constexpr int kInputNone = -2;

/// The console's calls; tests point these elsewhere. Each returns 0 or the
/// Win32 error number. Positions are screen-buffer coordinates, from 0.
struct ConsolePort {
    /// Writes count cells into buffer row y from column x on.
    int (*WriteCells)(const CHAR_INFO* cells, int count, int x, int y);
    /// Puts the cursor at (x, y).
    int (*SetCursor)(int x, int y);
    /// Moves buffer rows top..bottom of columns left..right up one row: row
    /// top is lost, and row bottom gets blanks in fill.
    int (*ScrollUp)(int left, int right, int top, int bottom, WORD fill);
    /// Sounds the bell.
    int (*Bell)();
    /// Standard output when it is no console: writes all count bytes.
    int (*WriteStream)(const char* bytes, size_t count);
    /// Waits up to milliseconds (INFINITE: for ever) for one input record;
    /// kInputBreak when a break woke the wait, kInputNone when none came.
    int (*ReadInput)(INPUT_RECORD* record, DWORD milliseconds);
    /// The screen buffer's size, its visible window, the cursor and the
    /// attributes text is written in.
    int (*ReadInfo)(CONSOLE_SCREEN_BUFFER_INFO* info);
    /// Blanks count cells in attributes from (x, y) on, row after row.
    int (*Fill)(int x, int y, int count, WORD attributes);
    /// count line feeds at the cursor, as the console takes them: below the
    /// window's last row the window moves down the buffer, and at the
    /// buffer's end the buffer's rows move up.
    int (*LineFeeds)(int count);
    /// Makes buffer rows top..bottom of columns left..right the visible window.
    int (*PlaceWindow)(int left, int top, int right, int bottom);
};
extern ConsolePort       WinConsole;
extern const ConsolePort kSystemConsole;

/// What the console's screen buffer is and shows, as far as we know.
struct KnownBufferState {
    bool IsConsole = false;   // standard output is a console screen buffer
    int  Left = 0, Top = 0;   // buffer cell of display memory's top left
    int  Rows = kScreenRows;  // display memory rows and columns the window shows
    int  Columns = kScreenColumns;
    int  Width = kScreenColumns;          // the buffer's columns
    int  Height = kScreenRows;            // the buffer's rows
    int  WindowBottom = kScreenRows - 1;  // buffer row of the window's last row
    int  FreeRow = 1;                     // display memory row below the user's lines at the start
    bool Painted = false;                 // the full screen has taken the window over
    bool PaintAll = false;                // every cell to be painted, and the window around it cleared
    bool HandedOver = false;              // another writer has the console's cursor
    WORD StartAttributes = 0x07;          // the console's own colours, found at start-up
    Cell Shown[kScreenRows][kScreenColumns];
    bool Known[kScreenRows][kScreenColumns] = {};  // Shown matches the buffer
    int  ShownX = 0, ShownY = 0;                   // the buffer's cursor; 0: unknown
};
extern KnownBufferState KnownBuffer;

/// The console's handles and the keyboard's mode (console_modes.cpp).
struct ConsoleModesState {
    HANDLE     Output = INVALID_HANDLE_VALUE;  // standard output
    HANDLE     Input = INVALID_HANDLE_VALUE;   // the console's keyboard, whatever stdin is
    HANDLE     BreakEvent = nullptr;           // set by the break handler: wakes the key wait
    HANDLE     MainThread = nullptr;           // the run's thread, whose waiting file call a break cancels
    DWORD      SavedInputMode = 0;
    bool       InputModeSaved = false;
    DeviceLife Life = DeviceLife::Idle;
};
extern ConsoleModesState Modes;

/// The key still owed by a record with a repeat count (key_input.cpp).
struct KeyRepeatState {
    Key Repeated;
    int Owed = 0;
};
extern KeyRepeatState KeyRepeat;

// ---- Start and stop (console_modes.cpp) ----

/// The console's control handler: a Ctrl-C or Ctrl-Break is noted for the
/// run to act on (TRUE); at the console's close, a log-off or a shut-down the
/// held report blocks are written and the keyboard's mode put back, and the
/// process is left to end (FALSE).
BOOL WINAPI OnConsoleControl(DWORD event);
/// Ends the run with the console-write error report unless the run is ending.
void CheckConsole(int error);
/// The console's screen buffer as described by info, its window moved to
/// the cursor first when the cursor stands outside it.
CONSOLE_SCREEN_BUFFER_INFO WindowAtCursor(const CONSOLE_SCREEN_BUFFER_INFO& info);
/// Places display memory in the screen buffer described by info, from the
/// visible window's top left, so that the cursor stands on one of its rows;
/// returns where the cursor stands in it.
DeviceStart PlaceDisplayMemory(const CONSOLE_SCREEN_BUFFER_INFO& info);
/// Puts display memory's top left at buffer cell (left, top), cut to what
/// the window described by info shows.
void FitDisplayMemory(const CONSOLE_SCREEN_BUFFER_INFO& info, int left, int top);

// ---- Screen output (screen_output.cpp) ----

/// Returns the console attribute a cell's colours go out in. While the full
/// screen is up the start-up colours are the PC's light grey on black; in
/// lines written into the user's console they, and the PC's light grey on
/// black, are the console's own.
WORD AttributeOf(const CellColours& colours);
/// After the window changed size: the full screen, when it is up, painted
/// again from the window's top left.
void RepaintAfterResize();
/// Reads the window again while the full screen is up: when it shows
/// display memory otherwise than before (grown, shrunk, moved), every cell
/// is to be painted again from its new top left. Returns whether it changed.
bool FollowWindow();
/// Whether the full screen is up in a window that shows less of it than
/// the buffer could: a window that may yet grow without an event.
bool WindowCutsScreen();
/// The lowest display memory row whose cells, as the buffer shows them,
/// hold a character other than a blank; 0 when none does.
int LowestTextRow();
/// Hands the console back: the cursor to the start of the row below the
/// lowest row that holds our text, a line feed making it at the bottom.
void HandBackCursor();

// ---- Key input (key_input.cpp) ----

/// Puts one key event in *key as a PC key; returns false for input that is
/// no key (a key going up, Shift alone, a key with no PC code).
bool KeyFromEvent(const KEY_EVENT_RECORD& event, Key* key);
/// Forgets repeats still owed.
void ResetKeyInput();

// ---- Command tail (command_tail.cpp) ----

/// The part of a command line after the program's name, in UTF-8, each
/// character as typed (half a surrogate pair as U+FFFD). Cut to capacity - 1
/// bytes, never inside a character.
void CommandTailOf(const wchar_t* command_line, char* out, size_t capacity);
