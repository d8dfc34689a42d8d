// A virtual terminal behind the Unix byte seam: every byte the back end sends
// goes into libvterm, which also answers the cursor-position query; its cells
// are then held against display memory as a person would see them.
#pragma once
#include <string>
#include <vector>

/// Lines the virtual terminal pushed into its scrollback, oldest first; a
/// line scrolled out of a region narrower than the screen is lost, as on
/// the terminals that keep only what a whole-screen scroll pushes out.
extern std::vector<std::string> VirtualScrollback;

/// A rows x columns virtual terminal behind the byte seam (the fake
/// terminal's keys included), named term, and the console started on it as
/// the program starts it. Without utf8 it is an 8-bit terminal (bytes
/// 0x80-0x9F are controls) and the locale takes no UTF-8.
void UseVirtualTerminal(int rows, int columns, bool utf8 = true, const char* term = "vt100");
/// Frees the virtual terminal and puts the real terminal back.
void StopVirtualTerminal();
/// Resets the virtual terminal to rows x columns, blank, and starts the
/// console on it again (one terminal reused across runs).
void RestartVirtualTerminal(int rows, int columns, bool utf8 = true, const char* term = "vt100");
/// Bytes shown before the program starts (the user's own lines), not sent by it.
void FeedVirtualTerminal(const std::string& bytes);
/// The terminal takes a new size and tells the back end so.
void ResizeVirtualTerminal(int rows, int columns);
/// Row y (1-based) of the virtual terminal as text, trailing blanks cut.
std::string VirtualRow(int y);
/// The virtual terminal's cursor, 1-based.
void VirtualCursor(int* x, int* y);
/// Empty when the virtual terminal shows display memory (on an 8-bit
/// terminal: ASCII for ASCII, a line of the line-drawing set for a line or
/// corner, some other printable ASCII or line-drawing glyph for the rest): with a full screen
/// up every cell within 80x25 in its PC colours (the start-up colours as
/// light grey on black), the cursor where the model's stands and nothing
/// outside 80x25; otherwise every cell we wrote on a row our lines reached,
/// the PC's normal colours as the terminal's own. Else the first difference, described. Rows that
/// neither the terminal nor display memory changed since the last look that
/// matched are taken as read.
std::string GlassMismatch();
