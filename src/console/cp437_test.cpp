// Tests of the glyph table's stand-ins for the line-drawing glyphs and the
// shades: ASCII look-alikes, and the DEC line-drawing set.
#include "cp437.h"

#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace {

// What a line-drawing glyph's code point is drawn as in ASCII: the box
// characters U+2500-U+256C are named by their strokes, so the look-alike
// follows from which of them the glyph has.
char LookAlikeOfBoxGlyph(uint32_t u)
{
    switch (u) {
    case 0x2502:  // │
    case 0x2551:  // ║
        return '|';
    case 0x2500:  // ─
        return '-';
    case 0x2550:  // ═
        return '=';
    default: return '+';  // every corner and junction, single or double
    }
}

// The strokes of each box character that code page 437 has, from its
// Unicode name: Up, Down, Left, Right; single and double alike.
struct BoxStrokes {
    uint32_t    CodePoint;
    const char* Strokes;
};
constexpr BoxStrokes kBoxStrokes[] = {
    { 0x2500, "LR" },   { 0x2502, "UD" },  { 0x250C, "DR" },   { 0x2510, "DL" },   { 0x2514, "UR" },
    { 0x2518, "UL" },   { 0x251C, "UDR" }, { 0x2524, "UDL" },  { 0x252C, "DLR" },  { 0x2534, "ULR" },
    { 0x253C, "UDLR" }, { 0x2550, "LR" },  { 0x2551, "UD" },   { 0x2552, "DR" },   { 0x2553, "DR" },
    { 0x2554, "DR" },   { 0x2555, "DL" },  { 0x2556, "DL" },   { 0x2557, "DL" },   { 0x2558, "UR" },
    { 0x2559, "UR" },   { 0x255A, "UR" },  { 0x255B, "UL" },   { 0x255C, "UL" },   { 0x255D, "UL" },
    { 0x255E, "UDR" },  { 0x255F, "UDR" }, { 0x2560, "UDR" },  { 0x2561, "UDL" },  { 0x2562, "UDL" },
    { 0x2563, "UDL" },  { 0x2564, "DLR" }, { 0x2565, "DLR" },  { 0x2566, "DLR" },  { 0x2567, "ULR" },
    { 0x2568, "ULR" },  { 0x2569, "ULR" }, { 0x256A, "UDLR" }, { 0x256B, "UDLR" }, { 0x256C, "UDLR" },
};

// What each character of the DEC line-drawing set draws.
constexpr BoxStrokes kDecStrokes[] = {
    { 'j', "UL" },  { 'k', "DL" },  { 'l', "DR" },  { 'm', "UR" },  { 'n', "UDLR" }, { 'q', "LR" },
    { 't', "UDR" }, { 'u', "UDL" }, { 'v', "ULR" }, { 'w', "DLR" }, { 'x', "UD" },
};

std::string StrokesOf(const BoxStrokes* table, size_t count, uint32_t key)
{
    for (size_t i = 0; i < count; ++i)
        if (table[i].CodePoint == key) return table[i].Strokes;
    return "none";
}

}  // namespace

TEST(Cp437Test, EveryLineDrawingGlyphIsDrawnWithItsStrokesInTheDecSet)
{
    for (int c = 0xB3; c <= 0xDA; ++c) {
        const uint32_t    u = GlyphCodePoint(static_cast<uint8_t>(c));
        const std::string strokes = StrokesOf(kBoxStrokes, std::size(kBoxStrokes), u);
        ASSERT_NE("none", strokes) << "byte " << c;
        const char dec = DecGraphicsFor(static_cast<uint8_t>(c));
        EXPECT_EQ(strokes, StrokesOf(kDecStrokes, std::size(kDecStrokes), static_cast<uint8_t>(dec)))
            << "byte " << c << " as DEC '" << dec << "'";
    }
    // The shades are the set's checkerboard; the blocks it lacks.
    for (int c : { 0xB0, 0xB1, 0xB2 })
        EXPECT_EQ('a', DecGraphicsFor(static_cast<uint8_t>(c))) << "byte " << c;
    for (int c = 0xDB; c <= 0xDF; ++c) EXPECT_EQ(0, DecGraphicsFor(static_cast<uint8_t>(c))) << "byte " << c;
}

TEST(Cp437Test, EveryLineDrawingGlyphHasItsStrokesLookAlike)
{
    for (int c = 0xB3; c <= 0xDA; ++c) {
        const uint32_t u = GlyphCodePoint(static_cast<uint8_t>(c));
        ASSERT_TRUE(u >= 0x2500 && u <= 0x256C) << "byte " << c;
        EXPECT_EQ(LookAlikeOfBoxGlyph(u), AsciiLookAlike(static_cast<uint8_t>(c))) << "byte " << c;
    }
    // Beside the range: the shades and blocks are no lines.
    for (int c : { 0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF })
        EXPECT_EQ('#', AsciiLookAlike(static_cast<uint8_t>(c))) << "byte " << c;
}
