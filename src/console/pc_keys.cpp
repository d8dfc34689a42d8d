// The PC keyboard's scan-code tables.
#include "pc_keys.h"

namespace {

// Each row in the order of PcModifier: plain, shift, ctrl, alt.
const int kF1ToF10[] = { 59, 84, 94, 104 };
const int kF11[] = { 133, 135, 137, 139 };

// The cursor block in the order of CursorKey: plain, ctrl, alt.
struct CursorScans {
    int Plain, Ctrl, Alt;
};
const CursorScans kCursorScans[] = {
    { 72, 141, 152 }, { 80, 145, 160 }, { 77, 116, 157 }, { 75, 115, 155 }, { 71, 119, 151 },
    { 79, 117, 159 }, { 82, 146, 162 }, { 83, 147, 163 }, { 73, 132, 153 }, { 81, 118, 161 },
};

}  // namespace

int FunctionKeyScan(int n, PcModifier m) { return n <= 10 ? kF1ToF10[m] + n - 1 : kF11[m] + n - 11; }

int CursorKeyScan(CursorKey key, PcModifier m)
{
    const CursorScans& k = kCursorScans[key];
    return m == kAlt ? k.Alt : m == kCtrl ? k.Ctrl : k.Plain;
}

int AltKeyScan(int c)
{
    // The letter rows of the keyboard, from the scan code of Q on.
    static const char kRows[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
    if (c >= 'A' && c <= 'Z')
        for (int i = 0; i < static_cast<int>(sizeof kRows); ++i)
            if (kRows[i] == c) return 16 + i;
    if (c >= '1' && c <= '9') return 120 + (c - '1');
    if (c == '0') return 129;
    return -1;
}
