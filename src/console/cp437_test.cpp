// Tests of the glyph table's ASCII look-alikes for the line-drawing glyphs.
#include "cp437.h"

#include <gtest/gtest.h>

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

}  // namespace

TEST(Cp437Test, EveryLineDrawingGlyphHasItsStrokesLookAlike)
{
    for (int c = 0xB3; c <= 0xDA; ++c) {
        const uint32_t u = GlyphCodePoint(static_cast<uint8_t>(c));
        ASSERT_TRUE(u >= 0x2500 && u <= 0x256C) << "byte " << c;
        EXPECT_EQ(LookAlikeOfBoxGlyph(u), AsciiLookAlike(static_cast<uint8_t>(c))) << "byte " << c;
    }
    // Beside the range: the shades and blocks are no lines.
    EXPECT_EQ('#', AsciiLookAlike(0xB2));
    EXPECT_EQ('#', AsciiLookAlike(0xDB));
}
