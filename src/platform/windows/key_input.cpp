// Windows key input: the console's key records as PC key codes, a character
// or code 0 with the key's scan code, as the PC keyboard gave them.
//
// ---- Scan codes ---- ---- Key records ----
#include "win_console.h"

#include "console/cp437.h"
#include "console/pc_keys.h"

KeyRepeatState KeyRepeat;

namespace {

// How often a window cut short is looked at while a key is awaited.
constexpr DWORD kWindowLookMilliseconds = 200;

// ---- Scan codes ----

PcModifier ModifierOf(DWORD state)
{
    // AltGr arrives as right Alt with left Ctrl and types a character: no Alt.
    bool alt_gr = (state & RIGHT_ALT_PRESSED) && (state & LEFT_CTRL_PRESSED);
    if (!alt_gr && (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED))) return kAlt;
    if (!alt_gr && (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED))) return kCtrl;
    if (state & SHIFT_PRESSED) return kShift;
    return kPlain;
}

// The cursor block by its virtual-key code; -1 for any other key.
int CursorScanOf(WORD key, PcModifier m)
{
    switch (key) {
    case VK_UP: return CursorKeyScan(kUp, m);
    case VK_DOWN: return CursorKeyScan(kDown, m);
    case VK_RIGHT: return CursorKeyScan(kRight, m);
    case VK_LEFT: return CursorKeyScan(kLeft, m);
    case VK_HOME: return CursorKeyScan(kHome, m);
    case VK_END: return CursorKeyScan(kEnd, m);
    case VK_INSERT: return CursorKeyScan(kInsert, m);
    case VK_DELETE: return CursorKeyScan(kDelete, m);
    case VK_PRIOR: return CursorKeyScan(kPageUp, m);
    case VK_NEXT: return CursorKeyScan(kPageDown, m);
    default: return -1;
    }
}

bool IsModifierKey(WORD key)
{
    switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU: return true;
    default: return false;
    }
}

// The key's character code, or -1 when it types none.
int CharacterOf(const KEY_EVENT_RECORD& e, PcModifier m)
{
    const WCHAR ch = e.uChar.UnicodeChar;
    if (ch != 0) {
        if (ch >= 0xD800 && ch <= 0xDFFF) return '?';  // half of a character beyond code page 437
        if (ch < 0x80) return ch;
        int code = Cp437FromCodePoint(ch);
        return code < 0 ? '?' : code;
    }
    // Keys some consoles hand over without their character.
    if (m == kAlt) return -1;
    switch (e.wVirtualKeyCode) {
    case VK_ESCAPE: return 27;
    case VK_RETURN: return 13;
    case VK_BACK: return 8;
    case VK_TAB: return m == kShift ? -1 : 9;
    default: return -1;
    }
}

}  // namespace

// ---- Key records ----

bool KeyFromEvent(const KEY_EVENT_RECORD& e, Key* key)
{
    // A character typed as Alt and its number on the keypad comes with Alt
    // going up.
    if (!e.bKeyDown && e.wVirtualKeyCode == VK_MENU && e.uChar.UnicodeChar != 0) {
        KEY_EVENT_RECORD typed = e;
        typed.dwControlKeyState = 0;
        *key = CharKey(CharacterOf(typed, kPlain));
        return true;
    }
    if (!e.bKeyDown || IsModifierKey(e.wVirtualKeyCode)) return false;
    const PcModifier m = ModifierOf(e.dwControlKeyState);
    const WORD       vk = e.wVirtualKeyCode;
    int              scan = -1;
    if (vk >= VK_F1 && vk <= VK_F12) scan = FunctionKeyScan(vk - VK_F1 + 1, m);
    else if (CursorScanOf(vk, m) >= 0 && (e.dwControlKeyState & ENHANCED_KEY || e.uChar.UnicodeChar == 0))
        scan = CursorScanOf(vk, m);
    else if (m == kAlt) scan = AltKeyScan(vk);
    else if (vk == VK_TAB && m == kShift) scan = kShiftTabScan;
    else if (m == kCtrl && (vk == '2' || vk == VK_SPACE))
        scan = kNulScan;  // Ctrl-2 gives the NUL character: code 0, then 3
    if (scan >= 0) {
        *key = ScanKey(scan);
        return true;
    }
    int code = CharacterOf(e, m);
    if (code >= 0) {
        *key = CharKey(code);
        return true;
    }
    if (e.wVirtualScanCode == 0) return false;
    *key = ScanKey(e.wVirtualScanCode);
    return true;
}

void ResetKeyInput() { KeyRepeat.Owed = 0; }

Key ReadKey()
{
    if (KeyRepeat.Owed > 0) {
        --KeyRepeat.Owed;
        return KeyRepeat.Repeated;
    }
    for (;;) {
        // A window grown since the last paint is painted whole before the
        // wait; one that shows less than the buffer could may grow with no
        // event, so it is looked at again every so often.
        if (FollowWindow()) SendChanges();
        Key          k;
        INPUT_RECORD record;
        int r = WinConsole.ReadInput(&record, WindowCutsScreen() ? kWindowLookMilliseconds : INFINITE);
        if (r == kInputNone) continue;
        if (r == kInputBreak) {
            k.Break = true;
            return k;
        }
        if (r != 0) {
            k.NoKeyboard = true;
            return k;
        }
        if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
            RepaintAfterResize();
            continue;
        }
        if (record.EventType != KEY_EVENT) continue;
        if (!KeyFromEvent(record.Event.KeyEvent, &k)) continue;
        if (record.Event.KeyEvent.wRepeatCount > 1) {
            KeyRepeat.Repeated = k;
            KeyRepeat.Owed = record.Event.KeyEvent.wRepeatCount - 1;
        }
        return k;
    }
}
