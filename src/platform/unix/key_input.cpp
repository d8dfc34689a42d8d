// Unix key input: key bytes with the typed-ahead buffer, and their decoding
// (plain bytes, UTF-8, and the cursor and function key sequences of xterm,
// the Linux console and their kin) into PC key codes; a terminal's answers
// (a cursor position, colours) are passed over whenever they come.
//
// ---- Key bytes ---- ---- Decoding ----
#include "terminal.h"

#include <cerrno>
#include <cstdint>
#include "console/cp437.h"
#include "console/device.h"
#include "console/pc_keys.h"
#include "console/utf8.h"

KeyInputState KeyInput;

// ---- Key bytes ----

void GiveBackKeyBytes(const unsigned char* bytes, size_t count)
{
    KeyInputState& k = KeyInput;
    for (size_t i = count; i-- > 0 && k.Count < sizeof k.TypeAhead;) {
        k.Head = (k.Head + sizeof k.TypeAhead - 1) % sizeof k.TypeAhead;
        k.TypeAhead[k.Head] = bytes[i];
        ++k.Count;
    }
}

void ResetKeyInput() { KeyInput.Count = 0; }

int NextKeyByte(unsigned char* out, int timeout_ms)
{
    KeyInputState& k = KeyInput;
    if (k.Count > 0) {
        *out = k.TypeAhead[k.Head];
        k.Head = (k.Head + 1) % sizeof k.TypeAhead;
        --k.Count;
        return 0;
    }
    for (;;) {
        int r = Terminal.ReadByte(out, timeout_ms);
        if (r != EINTR) return r;
        if (BreakRequested) return kKeyBreak;
        if (!RedrawPending()) continue;
        // A plain stream has no picture to paint again: only the modes.
        if (DeviceShowsCells()) SendChanges();
        else if (TakeRedrawRequest()) ReenterTerminal();
    }
}

// ---- Decoding ----

namespace {

// The modifier parameter of xterm and its kin: 1 plus Shift 1, Alt 2, Ctrl 4.
PcModifier ModifierFrom(int param)
{
    switch (param) {
    case 2: return kShift;
    case 3: return kAlt;
    case 5: return kCtrl;
    default: return kPlain;
    }
}

// The cursor block by the final byte of its sequence; -1 for another byte.
int CursorScanOf(unsigned char final, PcModifier m)
{
    switch (final) {
    case 'A': return CursorKeyScan(kUp, m);
    case 'B': return CursorKeyScan(kDown, m);
    case 'C': return CursorKeyScan(kRight, m);
    case 'D': return CursorKeyScan(kLeft, m);
    case 'H': return CursorKeyScan(kHome, m);
    case 'F': return CursorKeyScan(kEnd, m);
    case 'I': return CursorKeyScan(kInsert, m);
    case 'X': return CursorKeyScan(kDelete, m);
    case 'U': return CursorKeyScan(kPageUp, m);
    case 'N': return CursorKeyScan(kPageDown, m);
    default: return -1;
    }
}

// Alt with a letter or digit gives the key's scan code.
int AltScan(unsigned char c) { return AltKeyScan(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }

// After "ESC [": parameters, then one final byte. -1: not a key we know.
int ReadCsi(int* status)
{
    int           params[4] = { 0, 0, 0, 0 }, count = 0;
    bool          private_marker = false;
    unsigned char c;
    for (;;) {
        *status = NextKeyByte(&c, kSequenceGapMs);
        if (*status != 0) return -1;
        if (c >= '0' && c <= '9') {
            if (count == 0) count = 1;
            if (params[count - 1] < 10000) params[count - 1] = params[count - 1] * 10 + (c - '0');
        } else if (c == ';') {
            if (count == 0) count = 1;
            if (count < 4) ++count;
        } else if (c >= 0x3c && c <= 0x3f) {
            private_marker = true;
        } else if (c == '[' && count == 0) {
            // Linux console F1-F5: ESC [ [ A..E
            *status = NextKeyByte(&c, kSequenceGapMs);
            if (*status != 0) return -1;
            return c >= 'A' && c <= 'E' ? FunctionKeyScan(c - 'A' + 1, kPlain) : -1;
        } else if (c >= 0x40 && c <= 0x7e) {
            break;
        } else if (c < 0x20 || c > 0x7e) {
            return -1;
        }
    }
    // A cursor-position answer, whoever asked for it, is no key: the F3
    // that "ESC [ 1 ; 1 R" would spell with modifiers is given up for it.
    if (private_marker || (c == 'R' && count > 0)) return -1;
    PcModifier m = count >= 2 ? ModifierFrom(params[1]) : kPlain;
    if (c == '~') {
        switch (params[0]) {
        case 1:
        case 7: return CursorKeyScan(kHome, m);
        case 2: return CursorKeyScan(kInsert, m);
        case 3: return CursorKeyScan(kDelete, m);
        case 4:
        case 8: return CursorKeyScan(kEnd, m);
        case 5: return CursorKeyScan(kPageUp, m);
        case 6: return CursorKeyScan(kPageDown, m);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: return FunctionKeyScan(params[0] - 10, m);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: return FunctionKeyScan(params[0] - 11, m);
        case 23:
        case 24: return FunctionKeyScan(params[0] - 12, m);
        default: return -1;
        }
    }
    // xterm's older form gives the modifier alone, as the first parameter.
    if (count == 1) m = ModifierFrom(params[0]);
    if (c == 'Z') return kShiftTabScan;
    if (c >= 'P' && c <= 'S') return FunctionKeyScan(c - 'P' + 1, m);
    return CursorScanOf(c, m);
}

// A UTF-8 character from its lead byte on, as its code-page-437 byte; '?'
// when code page 437 has none. A lead byte that begins no valid character
// is a key of its own, that byte, and what followed it is read again.
int ReadUtf8(unsigned char lead, int* status)
{
    unsigned char bytes[4] = { lead };
    const int     length = Utf8Length(lead);
    for (int i = 1; i < length; ++i) {
        *status = NextKeyByte(&bytes[i], kSequenceGapMs);
        if (*status == kKeyBreak || *status == kNoKeyboard) return '?';
        if (*status != 0 || !Utf8Continues(lead, i, bytes[i])) {
            GiveBackKeyBytes(bytes + 1, static_cast<size_t>(*status == 0 ? i : i - 1));
            *status = 0;
            return lead;
        }
    }
    uint32_t u = 0;
    if (DecodeUtf8(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length), &u) == 0) return lead;
    int code = Cp437FromCodePoint(u);
    return code < 0 ? '?' : code;
}

// After "ESC ]": a terminal's answer (a colour, say), up to its BEL or
// "ESC \" that ends it; never keys.
void SkipString(int* status)
{
    unsigned char c;
    for (;;) {
        *status = NextKeyByte(&c, kSequenceGapMs);
        if (*status != 0 || c == 7) return;
        if (c == 0x1b) {
            *status = NextKeyByte(&c, kSequenceGapMs);
            return;
        }
    }
}

bool Interrupted(int status, Key* k)
{
    if (status == kKeyBreak) k->Break = true;
    else if (status == kNoKeyboard) k->NoKeyboard = true;
    else return false;
    return true;
}

}  // namespace

Key ReadKey()
{
    EnterRawMode();  // keys are read from here on: one by one, unechoed
    for (;;) {
        Key           k;
        unsigned char c;
        int           status = NextKeyByte(&c, -1);
        if (Interrupted(status, &k)) return k;
        if (status != 0) continue;
        if (c == 127) return CharKey(8);       // the Backspace key
        if (c == 0) return ScanKey(kNulScan);  // Ctrl-2 / Ctrl-Space
        if (c >= 0x80) {
            int code = ReadUtf8(c, &status);
            if (Interrupted(status, &k)) return k;
            return CharKey(code);
        }
        if (c != 0x1b) return CharKey(c);
        unsigned char next;
        status = NextKeyByte(&next, kSequenceGapMs);
        if (status == kNoByte || status == kNoKeyboard) return CharKey(27);
        if (Interrupted(status, &k)) return k;
        int scan = -1;
        if (next == '[') {
            scan = ReadCsi(&status);
        } else if (next == ']') {
            SkipString(&status);
        } else if (next == 'O') {
            status = NextKeyByte(&next, kSequenceGapMs);
            if (status == 0)
                scan = next >= 'P' && next <= 'S' ? FunctionKeyScan(next - 'P' + 1, kPlain)
                                                  : CursorScanOf(next, kPlain);
        } else {
            scan = AltScan(next);
        }
        if (Interrupted(status, &k)) return k;
        if (scan >= 0) return ScanKey(scan);
        // Not a key we know: wait for the next one.
    }
}
