// Unix key input: key bytes with the typed-ahead buffer, and their decoding
// (plain bytes, UTF-8, and the cursor and function key sequences of xterm,
// the Linux console and their kin) into PC key codes; the terminal's answers
// (cursor position, colours) are passed over whenever they come.
//
// ---- Key bytes ---- ---- Decoding ----
#include "terminal.h"

#include <cerrno>
#include <cstdint>
#include "console/cp437.h"
#include "console/device.h"

namespace {

unsigned char TypeAhead[256];  // bytes read early (while asking for the cursor)
size_t        TypeAheadHead = 0, TypeAheadCount = 0;

}  // namespace

// ---- Key bytes ----

void KeepTypedAhead(unsigned char c)
{
    if (TypeAheadCount == sizeof TypeAhead) return;
    TypeAhead[(TypeAheadHead + TypeAheadCount) % sizeof TypeAhead] = c;
    ++TypeAheadCount;
}

void ResetKeyInput() { TypeAheadCount = 0; }

int NextKeyByte(unsigned char* out, int timeout_ms)
{
    if (TypeAheadCount > 0) {
        *out = TypeAhead[TypeAheadHead];
        TypeAheadHead = (TypeAheadHead + 1) % sizeof TypeAhead;
        --TypeAheadCount;
        return 0;
    }
    for (;;) {
        int r = Terminal.ReadByte(out, timeout_ms);
        if (r != EINTR) return r;
        if (BreakRequested) return kKeyBreak;
        if (RedrawRequested) {
            // A plain stream has no picture to paint again: only the modes.
            if (Glass.IsTerminal) SendChanges();
            else {
                RedrawRequested = 0;
                ReenterTerminal();
            }
        }
    }
}

// ---- Decoding ----

namespace {

// Bytes of one sequence follow each other closely; a lone Esc does not.
constexpr int kSequenceGapMs = 50;

enum Modifier { kPlain, kShift, kAlt, kCtrl };

Modifier ModifierFrom(int param)
{
    switch (param) {
    case 2: return kShift;
    case 3: return kAlt;
    case 5: return kCtrl;
    default: return kPlain;
    }
}

// Scan codes of F1-F12, each row plain, shift, ctrl, alt.
int FunctionScan(int n, Modifier m)
{
    if (n <= 10) {
        const int base[] = { 59, 84, 104, 94 };  // plain, shift, alt, ctrl
        return base[m] + n - 1;
    }
    const int f11[] = { 133, 135, 139, 137 };
    return f11[m] + n - 11;
}

// Scan codes of the cursor block: plain, alt, ctrl (shift gives plain).
struct CursorScan {
    char Name;
    int  Plain, Alt, Ctrl;
};
const CursorScan kCursorScans[] = {
    { 'A', 72, 152, 141 }, { 'B', 80, 160, 145 }, { 'C', 77, 157, 116 }, { 'D', 75, 155, 115 },
    { 'H', 71, 151, 119 }, { 'F', 79, 159, 117 }, { 'I', 82, 162, 146 }, { 'X', 83, 163, 147 },
    { 'U', 73, 153, 132 }, { 'N', 81, 161, 118 },
};

int CursorKeyScan(char name, Modifier m)
{
    for (const CursorScan& k : kCursorScans)
        if (k.Name == name) return m == kAlt ? k.Alt : m == kCtrl ? k.Ctrl : k.Plain;
    return -1;
}

// Alt with a letter or digit gives the key's scan code.
int AltScan(unsigned char c)
{
    static const char kRows[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z')
        for (int i = 0; i < static_cast<int>(sizeof kRows); ++i)
            if (kRows[i] == static_cast<char>(c)) return 16 + i;
    if (c >= '1' && c <= '9') return 120 + (c - '1');
    if (c == '0') return 129;
    return -1;
}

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
            return c >= 'A' && c <= 'E' ? FunctionScan(c - 'A' + 1, kPlain) : -1;
        } else if (c >= 0x40 && c <= 0x7e) {
            break;
        } else if (c < 0x20 || c > 0x7e) {
            return -1;
        }
    }
    // A cursor-position answer, however late it comes, is no key: the F3
    // that "ESC [ 1 ; 1 R" would spell with modifiers is given up for it.
    if (private_marker || (c == 'R' && count > 0)) return -1;
    Modifier m = count >= 2 ? ModifierFrom(params[1]) : kPlain;
    if (c == '~') {
        switch (params[0]) {
        case 1:
        case 7: return CursorKeyScan('H', m);
        case 2: return CursorKeyScan('I', m);
        case 3: return CursorKeyScan('X', m);
        case 4:
        case 8: return CursorKeyScan('F', m);
        case 5: return CursorKeyScan('U', m);
        case 6: return CursorKeyScan('N', m);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: return FunctionScan(params[0] - 10, m);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: return FunctionScan(params[0] - 11, m);
        case 23:
        case 24: return FunctionScan(params[0] - 12, m);
        default: return -1;
        }
    }
    if (params[0] > 1) return -1;  // e.g. a late cursor-position answer
    if (c == 'Z') return 15;       // Shift-Tab
    if (c >= 'P' && c <= 'S') return FunctionScan(c - 'P' + 1, m);
    return CursorKeyScan(static_cast<char>(c), m);
}

// The rest of a UTF-8 character as its code-page-437 byte; '?' when there is none.
int ReadUtf8(unsigned char lead, int* status)
{
    int extra = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : -1;
    if (extra < 0) return '?';
    uint32_t u = lead & (0x3f >> extra);
    for (int i = 0; i < extra; ++i) {
        unsigned char c;
        *status = NextKeyByte(&c, kSequenceGapMs);
        if (*status != 0) return '?';
        if ((c & 0xc0) != 0x80) return '?';
        u = (u << 6) | (c & 0x3f);
    }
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
    for (;;) {
        Key           k;
        unsigned char c;
        int           status = NextKeyByte(&c, -1);
        if (Interrupted(status, &k)) return k;
        if (status != 0) continue;
        if (c == 127) return CharKey(8);  // the Backspace key
        if (c == 0) return ScanKey(3);    // Ctrl-2 / Ctrl-Space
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
                scan = next >= 'P' && next <= 'S' ? FunctionScan(next - 'P' + 1, kPlain)
                                                  : CursorKeyScan(static_cast<char>(next), kPlain);
        } else {
            scan = AltScan(next);
        }
        if (Interrupted(status, &k)) return k;
        if (scan >= 0) return ScanKey(scan);
        // Not a key we know: wait for the next one.
    }
}
