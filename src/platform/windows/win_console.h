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
    /// Waits for one input record; kInputBreak when a break woke the wait.
    int (*ReadInput)(INPUT_RECORD* record);
};
extern ConsolePort       WinConsole;
extern const ConsolePort kSystemConsole;

/// What the screen buffer shows, as far as we know.
struct BufferState {
    bool IsConsole = false;   // standard output is a console screen buffer
    int  Left = 0, Top = 0;   // buffer cell of display memory's top left
    int  Rows = kScreenRows;  // display memory rows and columns the buffer holds
    int  Columns = kScreenColumns;
    WORD StartAttributes = 0x07;  // the colours found at start-up: kDefaultColour
    Cell Shown[kScreenRows][kScreenColumns];
    bool Known[kScreenRows][kScreenColumns] = {};  // Shown matches the buffer
    int  ShownX = 0, ShownY = 0;                   // the buffer's cursor; 0: unknown
};
extern BufferState Buffer;

// ---- Start and stop (console_modes.cpp) ----

/// Ends the run with the console-write error report unless the run is ending.
void CheckConsole(int error);
/// Places display memory in the screen buffer described by info, from the
/// visible window's top left, so that the cursor stands on one of its rows;
/// returns where the cursor stands in it.
DeviceStart PlaceDisplayMemory(const CONSOLE_SCREEN_BUFFER_INFO& info);

// ---- Screen output (screen_output.cpp) ----

/// The console attribute of a cell's colours (kDefaultColour: the start-up one).
WORD AttributeOf(const CellColours& colours);
/// Forgets the output buffers' contents.
void ResetScreenOutput();

// ---- Key input (key_input.cpp) ----

/// One key event as a PC key; false for input that is no key (a key going
/// up, Shift alone, a key with no PC code).
bool KeyFromEvent(const KEY_EVENT_RECORD& event, Key* key);
/// Forgets repeats still owed.
void ResetKeyInput();

// ---- Command tail (command_tail.cpp) ----

/// The part of a command line after the program's name, in code page 437;
/// a character without a code-page-437 form becomes '?'. Cut to capacity - 1.
void CommandTailOf(const wchar_t* command_line, char* out, size_t capacity);
