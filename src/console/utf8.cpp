// UTF-8 encoding, and decoding of the valid forms only.
#include "utf8.h"

int Utf8Length(uint8_t lead)
{
    if (lead < 0x80) return 1;
    if (lead < 0xC2) return 0;  // a continuation byte, or the lead of an overlong pair
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF5) return 4;
    return 0;  // past U+10FFFF
}

bool Utf8Continues(uint8_t lead, int index, uint8_t byte)
{
    if ((byte & 0xC0) != 0x80) return false;
    if (index != 1) return true;
    // The second byte says whether the form is the shortest and in range.
    switch (lead) {
    case 0xE0: return byte >= 0xA0;  // below U+0800: overlong
    case 0xED: return byte < 0xA0;   // U+D800-U+DFFF: surrogates
    case 0xF0: return byte >= 0x90;  // below U+10000: overlong
    case 0xF4: return byte < 0x90;   // past U+10FFFF
    default: return true;
    }
}

size_t DecodeUtf8(const char* bytes, size_t count, uint32_t* code_point)
{
    if (count == 0) return 0;
    const auto lead = static_cast<uint8_t>(bytes[0]);
    const int  length = Utf8Length(lead);
    if (length == 0 || static_cast<size_t>(length) > count) return 0;
    uint32_t u = length == 1 ? lead : lead & (0x7Fu >> length);
    for (int i = 1; i < length; ++i) {
        const auto byte = static_cast<uint8_t>(bytes[i]);
        if (!Utf8Continues(lead, i, byte)) return 0;
        u = (u << 6) | (byte & 0x3Fu);
    }
    *code_point = u;
    return static_cast<size_t>(length);
}

size_t EncodeUtf8(uint32_t u, char* out)
{
    if (u < 0x80) {
        out[0] = static_cast<char>(u);
        return 1;
    }
    if (u < 0x800) {
        out[0] = static_cast<char>(0xC0 | (u >> 6));
        out[1] = static_cast<char>(0x80 | (u & 0x3F));
        return 2;
    }
    if (u < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (u >> 12));
        out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (u & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (u >> 18));
    out[1] = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (u & 0x3F));
    return 4;
}
