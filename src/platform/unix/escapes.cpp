// The escape sequences the terminal is sent: numbers, cursor moves,
// colours, glyphs, built into the output buffer.
#include "terminal.h"

#include <cstring>
#include "console/cp437.h"

ScreenOutputState Output;

namespace {

// PC colours run blue-green-cyan-red; the terminal's run red-green-yellow-blue.
const int kAnsiFromPc[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };

void AppendNumber(int n)
{
    char digits[12];
    AppendOut(digits, FormatNumber(n, digits));
}

// "ESC [ n final": a relative move.
void AppendMove(int n, const char* final)
{
    AppendOut("\x1b[", 2);
    AppendNumber(n);
    AppendText(final);
}

}  // namespace

size_t FormatNumber(int n, char* out)
{
    char   reversed[12];
    size_t length = 0;
    do reversed[length++] = static_cast<char>('0' + n % 10);
    while ((n /= 10) > 0);
    for (size_t i = 0; i < length; ++i) out[i] = reversed[length - 1 - i];
    return length;
}

void AppendOut(const char* bytes, size_t count)
{
    if (Output.Length + count > sizeof Output.Bytes) SendOutput();
    std::memcpy(Output.Bytes + Output.Length, bytes, count);
    Output.Length += count;
}

void AppendText(const char* text) { AppendOut(text, strlen(text)); }

void AppendCursorTo(int x, int y)
{
    AppendOut("\x1b[", 2);
    AppendNumber(y);
    AppendOut(";", 1);
    AppendNumber(x);
    AppendOut("H", 1);
}

void AppendMargins(int top, int bottom)
{
    AppendOut("\x1b[", 2);
    AppendNumber(top);
    AppendOut(";", 1);
    AppendNumber(bottom);
    AppendOut("r", 1);
}

void AppendCursorMove(int x, int y)
{
    KnownTerminalState& k = KnownTerminal;
    if (y != k.ShownY) AppendMove(y < k.ShownY ? k.ShownY - y : y - k.ShownY, y < k.ShownY ? "A" : "B");
    if (k.ShownX == 0 || x < k.ShownX) {
        AppendOut("\r", 1);
        k.ShownX = 1;
    }
    if (x > k.ShownX) AppendMove(x - k.ShownX, "C");
    k.ShownX = x;
    k.ShownY = y;
}

void AppendColours(const CellColours& c)
{
    AppendOut("\x1b[0", 3);
    if (c.Foreground != kDefaultColour) {
        AppendOut(c.Foreground >= 8 ? ";9" : ";3", 2);
        AppendNumber(kAnsiFromPc[c.Foreground & 7]);
    }
    if (c.Background != kDefaultColour) {
        AppendOut(";4", 2);
        AppendNumber(kAnsiFromPc[c.Background & 7]);
    }
    if (c.Blink) AppendOut(";5", 2);
    AppendOut("m", 1);
}

// Where the terminal takes no UTF-8, a glyph goes out as the locale's
// character set has it (never a byte from 0x80 to 0x9F, a control to an
// 8-bit terminal); lines and corners it lacks come from the terminal's
// line-drawing set, every other glyph it lacks is its ASCII look-alike.
void AppendGlyph(uint8_t c)
{
    if (KnownTerminal.Kind.Utf8) {
        char utf8[3];
        AppendOut(utf8, AppendGlyphUtf8(c, utf8));
        return;
    }
    char       bytes[3];
    size_t     length = AppendLocaleGlyph(c, bytes);
    const char drawn = length == 0 ? DecGraphicsFor(c) : 0;
    if ((drawn != 0) != KnownTerminal.LineDrawing) {
        AppendOut(drawn != 0 ? "\x1b(0" : "\x1b(B", 3);
        KnownTerminal.LineDrawing = drawn != 0;
    }
    if (length == 0) {
        bytes[0] = drawn != 0 ? drawn : AsciiLookAlike(c);
        length = 1;
    }
    AppendOut(bytes, length);
}

void AppendEndOfLineDrawing()
{
    if (!KnownTerminal.LineDrawing) return;
    AppendOut("\x1b(B", 3);
    KnownTerminal.LineDrawing = false;
}

void SendOutput()
{
    size_t length = Output.Length;
    Output.Length = 0;
    CheckedWrite(Output.Bytes, length);
}

void ResetScreenOutput()
{
    Output.Length = 0;
    for (int i : { 0, 1 }) Output.PlaceLength[i] = 0;
    Output.LastRowsReady = 0;
    for (int y = 1; y <= kScreenRows; ++y) GlassRowChanged(y);
}
