// Tests of UTF-8: the shortest forms of U+0000 to U+10FFFF only, both ways.
#include "utf8.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct Utf8Case {
    std::string bytes;
    size_t      length;  // 0: no valid character begins the bytes
    uint32_t    code_point;
};

const Utf8Case kUtf8Cases[] = {
    { "A", 1, 'A' },
    { std::string(1, '\0'), 1, 0 },
    { "\x7f", 1, 0x7F },
    // The first and last of each length.
    { "\xc2\x80", 2, 0x80 },
    { "\xdf\xbf", 2, 0x7FF },
    { "\xe0\xa0\x80", 3, 0x800 },
    { "\xef\xbf\xbf", 3, 0xFFFF },
    { "\xf0\x90\x80\x80", 4, 0x10000 },
    { "\xf4\x8f\xbf\xbf", 4, 0x10FFFF },
    // Beside the surrogates.
    { "\xed\x9f\xbf", 3, 0xD7FF },
    { "\xee\x80\x80", 3, 0xE000 },
    { "\xe2\x99\xaaZ", 3, 0x266A },  // what follows is not taken
    // Overlong forms.
    { "\xc0\x80", 0, 0 },
    { "\xc1\xbf", 0, 0 },
    { "\xe0\x80\x80", 0, 0 },
    { "\xe0\x9f\xbf", 0, 0 },
    { "\xf0\x80\x80\x80", 0, 0 },
    { "\xf0\x8f\xbf\xbf", 0, 0 },
    // Surrogates.
    { "\xed\xa0\x80", 0, 0 },
    { "\xed\xbf\xbf", 0, 0 },
    // Past U+10FFFF.
    { "\xf4\x90\x80\x80", 0, 0 },
    { "\xf5\x80\x80\x80", 0, 0 },
    { "\xff", 0, 0 },
    // Stray, missing and cut-off continuation bytes.
    { "\x80", 0, 0 },
    { "\xbf\x80", 0, 0 },
    { "\xe9q", 0, 0 },
    { "\xe2\x82", 0, 0 },
    { "\xf0\x9f\x98", 0, 0 },
    { "\xe2\x82\xc3\xa9", 0, 0 },
};

TEST(Utf8Test, OnlyTheShortestFormsOfUnicodeCharactersDecode)
{
    for (const Utf8Case& c : kUtf8Cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        uint32_t u = 0xFFFFFFFF;
        EXPECT_EQ(c.length, DecodeUtf8(c.bytes.data(), c.bytes.size(), &u));
        if (c.length != 0) {
            EXPECT_EQ(c.code_point, u);
        }
        // A reader that takes the bytes one at a time comes to the same end.
        const auto lead = static_cast<uint8_t>(c.bytes[0]);
        size_t     taken = Utf8Length(lead) != 0 ? 1 : 0;
        while (taken != 0 && taken < static_cast<size_t>(Utf8Length(lead)) && taken < c.bytes.size() &&
               Utf8Continues(lead, static_cast<int>(taken), static_cast<uint8_t>(c.bytes[taken])))
            ++taken;
        EXPECT_EQ(c.length, taken == static_cast<size_t>(Utf8Length(lead)) ? taken : 0);
    }
}

}  // namespace

// Every character, written and read back: the shortest form, which the
// decoder takes whole.
TEST(Utf8Test, EveryCharacterEncodedDecodesToItself)
{
    for (uint32_t u = 0; u < 0x110000; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF) continue;  // surrogates are no characters
        char         bytes[4];
        const size_t length = EncodeUtf8(u, bytes);
        ASSERT_EQ(u < 0x80 ? 1u : u < 0x800 ? 2u : u < 0x10000 ? 3u : 4u, length) << u;
        uint32_t back = 0;
        ASSERT_EQ(length, DecodeUtf8(bytes, length, &back)) << u;
        ASSERT_EQ(u, back);
    }
}
