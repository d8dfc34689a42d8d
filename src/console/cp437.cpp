// Code page 437 glyph table, its UTF-8 form and the locale's, and typed text
// read into it.
#include "cp437.h"

#include "common/system_text.h"
#include "utf8.h"

namespace {

// Byte 0 is shown as a blank; 255 is the no-break space.
const uint16_t kGlyphs[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF,
    0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Where the terminal takes no UTF-8: a printable ASCII character shaped like
// each glyph (lines, corners and shades as - | + #, letters without accents).
constexpr char kAsciiLookAlikes[256] = {
    ' ', 'o', 'o', '*', '*', '*', '*', 'o', '#', 'o', '#', 'o', 'o',  'd', 'd', '*', '>', '<', '|', '!',
    'P', 'S', '-', '|', '^', 'v', '>', '<', 'L', '-', '^', 'v', ' ',  '!', '"', '#', '$', '%', '&', '\'',
    '(', ')', '*', '+', ',', '-', '.', '/', '0', '1', '2', '3', '4',  '5', '6', '7', '8', '9', ':', ';',
    '<', '=', '>', '?', '@', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H',  'I', 'J', 'K', 'L', 'M', 'N', 'O',
    'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '[', '\\', ']', '^', '_', '`', 'a', 'b', 'c',
    'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p',  'q', 'r', 's', 't', 'u', 'v', 'w',
    'x', 'y', 'z', '{', '|', '}', '~', '^', 'C', 'u', 'e', 'a', 'a',  'a', 'a', 'c', 'e', 'e', 'e', 'i',
    'i', 'i', 'A', 'A', 'E', 'a', 'A', 'o', 'o', 'o', 'u', 'u', 'y',  'O', 'U', 'c', 'L', 'Y', 'P', 'f',
    'a', 'i', 'o', 'u', 'n', 'N', 'a', 'o', '?', '-', '-', '%', '%',  '!', '<', '>', '#', '#', '#', '|',
    '+', '+', '+', '+', '+', '+', '|', '+', '+', '+', '+', '+', '+',  '+', '+', '+', '-', '+', '+', '+',
    '+', '+', '+', '+', '+', '=', '+', '+', '+', '+', '+', '+', '+',  '+', '+', '+', '+', '+', '+', '#',
    '#', '#', '#', '#', 'a', 'B', 'G', 'p', 'E', 'o', 'u', 't', 'O',  'O', 'O', 'd', '8', 'o', 'e', 'n',
    '=', '+', '>', '<', '(', ')', '/', '~', 'o', '.', '.', 'v', 'n',  '2', '#', ' ',
};

// The DEC special graphics character drawing each glyph the set has (single
// and double lines alike as single ones), or 0.
const char kDecGraphics[256] = {
    0,   0,   0,   0,   '`', 0,   0,   '~', 0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   '}', 0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   'a', 'a', 'a', 'x',
    'u', 'u', 'u', 'k', 'k', 'u', 'x', 'k', 'j', 'j', 'j', 'k', 'm', 'v', 'w', 't', 'q', 'n', 't', 't',
    'm', 'l', 'v', 'w', 't', 'q', 'n', 'v', 'v', 'w', 'w', 'm', 'm', 'l', 'l', 'n', 'n', 'j', 'l', 0,
    0,   0,   0,   0,   0,   0,   0,   '{', 0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    0,   'g', 'z', 'y', 0,   0,   0,   0,   'f', '~', '~', 0,   0,   0,   0,   0,
};

// Each glyph as the locale's character set writes it; a length of 0 where
// it has none, and before MakeLocaleGlyphs, so that look-alikes stand in.
LocaleBytes LocaleGlyphs[256];

}  // namespace

void MakeLocaleGlyphs()
{
    // Where the locale is UTF-8 every glyph goes out in it, never from here.
    for (LocaleBytes& g : LocaleGlyphs) g.Length = 0;
    if (LocaleIsUtf8()) return;
    uint32_t code_points[256];
    for (int c = 0; c < 256; ++c) code_points[c] = kGlyphs[c];
    EncodeInLocale(code_points, 256, LocaleGlyphs);
}

size_t AppendLocaleGlyph(uint8_t c, char* out)
{
    const LocaleBytes& g = LocaleGlyphs[c];
    for (size_t i = 0; i < sizeof g.Bytes; ++i) out[i] = g.Bytes[i];
    return g.Length;
}

uint32_t GlyphCodePoint(uint8_t c) { return kGlyphs[c]; }

size_t AppendGlyphUtf8(uint8_t c, char* out) { return EncodeUtf8(kGlyphs[c], out); }

char AsciiLookAlike(uint8_t c) { return kAsciiLookAlikes[c]; }

char DecGraphicsFor(uint8_t c) { return kDecGraphics[c]; }

size_t AppendGlyph(uint8_t c, char* out, bool utf8)
{
    if (utf8) return AppendGlyphUtf8(c, out);
    const size_t length = AppendLocaleGlyph(c, out);
    if (length != 0) return length;
    out[0] = kAsciiLookAlikes[c];
    return 1;
}

int Cp437FromCodePoint(uint32_t u)
{
    if (u >= 32 && u < 127) return static_cast<int>(u);
    for (int c = 0; c < 256; ++c)
        if (kGlyphs[c] == u) return c;
    return -1;
}

namespace {

// One typed character (its code point, or kNoCodePoint for a byte that
// begins none) in code page 437: false when it does not fit.
bool PutTypedCharacter(uint32_t u, const char* bytes, size_t width, char* out, size_t room, char missing,
                       size_t* length)
{
    int c = u != kNoCodePoint ? Cp437FromCodePoint(u) : -1;
    // The picture of a control code never becomes that code: typed, it
    // would end a line, split the words or steer the screen wherever the
    // text is kept.
    if (c >= 0 && (c < 32 || c == 127)) c = -1;
    size_t need = c >= 0 || missing != 0 ? 1 : width;
    if (*length + need > room) return false;
    if (c >= 0) out[*length] = static_cast<char>(c);
    else if (missing != 0) out[*length] = missing;
    else
        for (size_t k = 0; k < width; ++k) out[*length + k] = bytes[k];
    *length += need;
    return true;
}

}  // namespace

size_t Cp437FromUtf8(const char* utf8, size_t count, char* out, size_t room, char missing)
{
    size_t length = 0;
    size_t i = 0;
    while (i < count) {
        uint32_t     u = 0;
        const size_t decoded = DecodeUtf8(utf8 + i, count - i, &u);
        const size_t width = decoded != 0 ? decoded : 1;  // a byte that is no UTF-8 stands alone
        if (!PutTypedCharacter(decoded != 0 ? u : kNoCodePoint, utf8 + i, width, out, room, missing, &length))
            break;
        i += width;
    }
    return length;
}

size_t Cp437FromCharacters(const char* text, const LocaleCharacter* characters, size_t count, char* out,
                           size_t room, char missing)
{
    size_t length = 0;
    for (size_t n = 0; n < count; ++n) {
        const LocaleCharacter& c = characters[n];
        if (!PutTypedCharacter(c.CodePoint, text, c.Width, out, room, missing, &length)) break;
        text += c.Width;
    }
    return length;
}
