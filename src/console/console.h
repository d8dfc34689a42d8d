// Text console: an 80x25 model of a PC text screen (windows, cursor, colours,
// wrap and scroll), shown on the platform's device, and single-key input.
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
    int         CursorX = 1, CursorY = 1;  // screen position of the cursor
    CellColours Colours;                   // colours of the next character written
    bool        DirectWrites = true;       // false: each character goes out as written
    int         PendingScan = -1;          // scan code owed by the last key without a character
    bool        PageOwed = false;          // plain stream: the screen changed since its last page
    int         PagesSent = 0;             // plain stream: pages of the full screen sent
    bool        HandedOver = false;        // a report shown on the terminal writes to it
};

/// What display memory holds that the device may not show yet. Only the
/// console's operations write the marks; the device's back end reads them.
struct ScreenMarks {
    bool RowChanged[kScreenRows] = {};             // written since the last send
    bool Drawn[kScreenRows][kScreenColumns] = {};  // written by us since start-up
    bool FullScreen = false;                       // the whole screen was cleared: every cell is ours
    // Lines written into the user's terminal: the row their last line end
    // led to (an empty line counts), where the prompt may come at the earliest.
    int FlowRow = 1;
};

extern ConsoleState Console;
/// Display memory, row by row.
extern Cell        Screen[kScreenRows][kScreenColumns];
extern ScreenMarks Marks;

/// Returns the colours that colours c go out in on the device
/// (kDefaultColour: the device's own). A full screen is the PC's in every
/// cell, so no cell shows the device's own background beside one painted
/// black, on every theme and palette; lines written into the user's terminal
/// keep its colours for the PC's normal ones.
CellColours ShownColours(const CellColours& c);

/// Returns whether a and b are the same colours.
inline bool ColoursEqual(const CellColours& a, const CellColours& b)
{
    return a.Foreground == b.Foreground && a.Background == b.Background && a.Blink == b.Blink;
}
/// Returns whether a and b are the same character in the same colours.
inline bool CellsEqual(const Cell& a, const Cell& b)
{
    return a.Char == b.Char && ColoursEqual(a.Colours, b.Colours);
}
/// Returns whether the user sees text in cell as the device shows it: a
/// character, or a background other than the screen's own (black while the
/// full screen is up, the device's own for lines).
bool HoldsText(const Cell& cell);
/// Returns whether one of a row's first columns cells that the device is
/// known to show (known) holds text (shown).
bool RowHoldsText(const Cell* shown, const bool* known, int columns);
/// Returns the lowest of rows first..last (1-based) that holds text
/// (RowHoldsText); 0 when none.
int LowestRowWithText(const Cell (*shown)[kScreenColumns], const bool (*known)[kScreenColumns], int first,
                      int last, int columns);
/// Returns the row the prompt comes on after our output: the one below
/// lowest, the lowest row that holds text; after lines at the earliest
/// flow_row, where their last line end led.
inline int HandBackRow(int lowest, int flow_row, bool full_screen)
{
    int row = lowest + 1;
    return !full_screen && flow_row > row ? flow_row : row;
}
/// Returns position (1-based) kept inside a device extent cells long.
inline int ClampToDevice(int position, int extent) { return position < extent ? position : extent; }
/// Where a back end's device stands: not started yet, started, or shut down
/// at the end of the run (StopDevice has begun).
enum class DeviceLife : uint8_t { Idle, Started, Ending };
/// Returns whether a failed device write (error not 0) ends the run: not
/// once the console is shutting down.
inline bool WriteFailureEnds(int error, DeviceLife life) { return error != 0 && life != DeviceLife::Ending; }

/// Starts the console: the device taken over, the cursor where it stands,
/// and the console's shutdown registered for the end of the run.
void StartConsole();
/// Puts the device back as it was found, first bringing it up to date when
/// report_failures is set; safe to call more than once.
void ShutDownConsole(bool report_failures);
/// Resets the model and the device's bookkeeping (tests, fuzzing).
void ResetConsole();
/// Full-screen window again, cursor at the start of row 24.
void RestoreScreen();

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
void PutText(const BoundedText<N>& t)
{
    PutText(t.Chars, t.Length);
}
/// Writes one byte.
void PutChar(uint8_t c);
/// Codes 13 and 10.
void NewLine();
/// Foreground c (c >= 16: c mod 16 with blink).
void SetForeground(int c);
/// Background c mod 8.
void SetBackground(int c);
/// Waits for one key; 0 for a key without a character, then its scan code.
/// Without a keyboard it gives 'Q'. When the device takes plain text and the
/// whole screen is ours, the screen goes out as a page of text and the key
/// is Enter, without a wait.
int WaitKey();

/// Bright white on the background in force.
void HighlightColours();
/// Black on light grey.
void InverseColours();
/// Light grey on black.
void NormalColours();

/// Brings the device up to date with display memory.
void FlushScreen();
/// Before a report shown on the same terminal writes to it: our lines are
/// ended and the colours reset, and later lines follow whatever it wrote.
void HandOverConsole();

/// Writes each byte as its glyph: control codes are shown, never acted on.
/// Text that came from outside (the log) goes out this way.
void PutGlyphs(const char* bytes, size_t count);
/// Writes a bounded text as glyphs.
template <size_t N>
void PutGlyphs(const BoundedText<N>& t)
{
    PutGlyphs(t.Chars, t.Length);
}
