#include <gtest/gtest.h>

#include "common/files.h"

namespace {

// What a signal handler writes of the held bytes depends only on where the
// file's offset stands against them, also past 4 GiB.
TEST(HeldOutputTest, TheFileLacksTheHeldBytesFromItsOffsetOn)
{
    static const char bytes[256] = {};
    const uint64_t    far = uint64_t { 5 } << 30;
    struct Case {
        uint64_t Start, Offset;
        size_t   Count, Missing;
    } cases[] = {
        { 1024, 1024, 256, 256 },                              // nothing of it written yet
        { 1024, 1152, 256, 128 },                              // half of it
        { 1024, 1279, 256, 1 },       { 1024, 1280, 256, 0 },  // all of it
        { 1024, 1000, 256, 0 },                                // before it: not ours to write
        { 1024, 1024, 0, 0 },                                  // nothing held
        { far, far + 128, 256, 128 }, { far, far + 256, 256, 0 },
    };
    for (const Case& c : cases) {
        HeldOutput held;
        held.Bytes = bytes;
        held.Start = c.Start;
        held.Count = c.Count;
        const char* from = nullptr;
        EXPECT_EQ(HeldBytesMissing(held, c.Offset, &from), c.Missing) << c.Start << " " << c.Offset;
        if (c.Missing != 0) {
            EXPECT_EQ(from, bytes + (c.Offset - c.Start));
        }
    }
}

}  // namespace
