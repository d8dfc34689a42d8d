// The PC keyboard's scan codes for the keys without a character, as both
// back ends give them: the function keys, the cursor block and Alt with a
// letter or a digit, each under one order of modifiers.
#pragma once

/// The one modifier a key's scan code depends on; each back end tells which
/// one a key carries. The scan-code tables are written in this order.
enum PcModifier { kPlain, kShift, kCtrl, kAlt };

/// The keys of the cursor block.
enum CursorKey { kUp, kDown, kRight, kLeft, kHome, kEnd, kInsert, kDelete, kPageUp, kPageDown };

/// Shift-Tab's scan code.
constexpr int kShiftTabScan = 15;
/// The scan code after the NUL character (Ctrl-2, Ctrl-Space).
constexpr int kNulScan = 3;

/// Returns the scan code of function key n (1-12) with modifier m.
int FunctionKeyScan(int n, PcModifier m);
/// Returns the scan code of a cursor-block key with modifier m; Shift gives
/// the plain key's.
int CursorKeyScan(CursorKey key, PcModifier m);
/// Returns the scan code of Alt with a capital letter or a digit of the main
/// block; -1 for any other code.
int AltKeyScan(int c);
