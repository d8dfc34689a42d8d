// Text console: an 80x25 model of a PC text screen (windows, cursor, colours,
// wrap and scroll), shown on the host terminal, and single-key input.
#pragma once
#include <cstddef>
#include <cstdint>
#include "common/bounded_text.h"

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
/// A colour number that stands for the terminal's own default colour.
constexpr uint8_t kDefaultColour = 0xFF;

/// One cell's colours: PC colour numbers or kDefaultColour.
struct CellColours {
    uint8_t Foreground = kDefaultColour;  // 0-15
    uint8_t Background = kDefaultColour;  // 0-7
    bool    Blink = false;
};

/// One cell of display memory: a code-page-437 byte and its colours.
struct Cell {
    uint8_t     Char = ' ';
    CellColours Colours;
};

/// The console state; positions are 1-based screen columns and rows.
struct ConsoleState {
    int         WindowLeft = 1, WindowTop = 1, WindowRight = kScreenColumns, WindowBottom = kScreenRows;
    int         CursorX = 1, CursorY = 1;   // screen position of the cursor
    CellColours Colours;                    // colours of the next character written
    bool        DirectWrites = true;        // false: each character goes out as written
};

extern ConsoleState Console;
/// Display memory, row by row.
extern Cell Screen[kScreenRows][kScreenColumns];

/// Starts the console: terminal into raw mode, cursor and colours taken over.
void StartConsole();
/// Puts the terminal back as it was found; safe to call more than once.
void ShutDownConsole();
/// Resets the model and the seam's bookkeeping (tests, fuzzing).
void ResetConsole();

/// Makes (x1,y1)-(x2,y2) the window, in screen positions; cursor to its top left.
void SetWindow(int x1, int y1, int x2, int y2);
/// Cursor to window position (x, y); nothing when outside the window.
void MoveCursor(int x, int y);
/// Blanks the window in the current colours; cursor to its top left.
void ClearWindow();
/// Writes each byte at the cursor, control codes 7, 8, 10 and 13 acted on.
void PutText(const char* bytes, size_t count);
/// Writes a NUL-terminated text.
void PutText(const char* text);
/// Writes a bounded text.
template <size_t N>
void PutText(const BoundedText<N>& t) { PutText(t.Chars, t.Length); }
/// Writes one byte.
void PutChar(uint8_t c);
/// Codes 13 and 10.
void NewLine();
/// Foreground c (c >= 16: c mod 16 with blink).
void SetForeground(int c);
/// Background c mod 8.
void SetBackground(int c);
/// Waits for one key; 0 for a key without a character, then its scan code.
/// Without a keyboard it gives 'Q'.
int WaitKey();

/// Bright white on the background in force.
void HighlightColours();
/// Black on light grey.
void InverseColours();
/// Light grey on black.
void NormalColours();

/// Brings the terminal up to date with display memory.
void FlushScreen();
/// Window-relative cursor column and row.
int WhereX();
int WhereY();

/// Writes each byte as its glyph: control codes are shown, never acted on.
/// Text that came from outside (the log) goes out this way.
void PutGlyphs(const char* bytes, size_t count);
/// Writes a bounded text as glyphs.
template <size_t N>
void PutGlyphs(const BoundedText<N>& t) { PutGlyphs(t.Chars, t.Length); }
