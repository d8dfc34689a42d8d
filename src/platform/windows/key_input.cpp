// Windows key input: the console's key records as PC key codes, a character
// or code 0 with the key's scan code, as the PC keyboard gave them.
//
// ---- Scan codes ---- ---- Key records ----
#include "win_console.h"

#include "console/cp437.h"

namespace {

Key Repeated;  // the key still owed by a record with a repeat count
int RepeatsOwed = 0;

// ---- Scan codes ----

enum Modifier { kPlain, kShift, kCtrl, kAlt };

Modifier ModifierOf(DWORD state)
{
    // AltGr arrives as right Alt with left Ctrl and types a character: no Alt.
    bool alt_gr = (state & RIGHT_ALT_PRESSED) && (state & LEFT_CTRL_PRESSED);
    if (!alt_gr && (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED))) return kAlt;
    if (!alt_gr && (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED))) return kCtrl;
    if (state & SHIFT_PRESSED) return kShift;
    return kPlain;
}

// Scan codes of F1-F12, plain, shift, ctrl and alt.
int FunctionScan(int n, Modifier m)
{
    if (n <= 10) {
        const int base[] = { 59, 84, 94, 104 };
        return base[m] + n - 1;
    }
    const int f11[] = { 133, 135, 137, 139 };
    return f11[m] + n - 11;
}

// The cursor block: plain (shift gives plain too), ctrl, alt.
struct CursorScan {
    WORD Key;
    int  Plain, Ctrl, Alt;
};
const CursorScan kCursorScans[] = {
    { VK_UP, 72, 141, 152 },     { VK_DOWN, 80, 145, 160 },   { VK_RIGHT, 77, 116, 157 },
    { VK_LEFT, 75, 115, 155 },   { VK_HOME, 71, 119, 151 },   { VK_END, 79, 117, 159 },
    { VK_INSERT, 82, 146, 162 }, { VK_DELETE, 83, 147, 163 }, { VK_PRIOR, 73, 132, 153 },
    { VK_NEXT, 81, 118, 161 },
};

int CursorKeyScan(WORD key, Modifier m)
{
    for (const CursorScan& k : kCursorScans)
        if (k.Key == key) return m == kAlt ? k.Alt : m == kCtrl ? k.Ctrl : k.Plain;
    return -1;
}

// Alt with a letter or a digit of the main block.
int AltScan(WORD key)
{
    static const char kRows[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
    if (key >= 'A' && key <= 'Z')
        for (int i = 0; i < static_cast<int>(sizeof kRows); ++i)
            if (kRows[i] == static_cast<char>(key)) return 16 + i;
    if (key >= '1' && key <= '9') return 120 + (key - '1');
    if (key == '0') return 129;
    return -1;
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
int CharacterOf(const KEY_EVENT_RECORD& e, Modifier m)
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
    const Modifier m = ModifierOf(e.dwControlKeyState);
    const WORD     vk = e.wVirtualKeyCode;
    int            scan = -1;
    if (vk >= VK_F1 && vk <= VK_F12) scan = FunctionScan(vk - VK_F1 + 1, m);
    else if (CursorKeyScan(vk, m) >= 0 && (e.dwControlKeyState & ENHANCED_KEY || e.uChar.UnicodeChar == 0))
        scan = CursorKeyScan(vk, m);
    else if (m == kAlt) scan = AltScan(vk);
    else if (vk == VK_TAB && m == kShift) scan = 15;
    else if (m == kCtrl && (vk == '2' || vk == VK_SPACE))
        scan = 3;  // Ctrl-2 gives the NUL character: code 0, then 3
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

void ResetKeyInput() { RepeatsOwed = 0; }

Key ReadKey()
{
    if (RepeatsOwed > 0) {
        --RepeatsOwed;
        return Repeated;
    }
    for (;;) {
        Key          k;
        INPUT_RECORD record;
        int          r = WinConsole.ReadInput(&record);
        if (r == kInputBreak) {
            k.Break = true;
            return k;
        }
        if (r != 0) {
            k.NoKeyboard = true;
            return k;
        }
        if (record.EventType != KEY_EVENT) continue;
        if (!KeyFromEvent(record.Event.KeyEvent, &k)) continue;
        if (record.Event.KeyEvent.wRepeatCount > 1) {
            Repeated = k;
            RepeatsOwed = record.Event.KeyEvent.wRepeatCount - 1;
        }
        return k;
    }
}
