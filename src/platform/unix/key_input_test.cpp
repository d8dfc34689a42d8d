// Tests of key decoding: bytes and escape sequences to PC key codes.
#include "console/device.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>
#include "console/console.h"
#include "platform/unix/terminal.h"
#include "fakes/fake_terminal.h"

namespace {

class KeysTest : public testing::Test {
protected:
    void SetUp() override { UseFakeTerminal(false); }
    void TearDown() override { UseSystemTerminal(); }
    void Type(const std::string& bytes) { TypeKeys(bytes); }
};

TEST_F(KeysTest, KeysBecomePcCodes)
{
    struct Case {
        const char* bytes;
        int         code;
        int         scan;
    };
    const Case kCases[] = {
        { "q", 'q', 0 },
        { "\r", 13, 0 },
        { "\x7f", 8, 0 },      // Backspace
        { "\x1b", 27, 0 },     // a lone Esc
        { "\x1b[A", 0, 72 },   // cursor up
        { "\x1bOB", 0, 80 },   // down, application mode
        { "\x1b[6~", 0, 81 },  // PgDn: its scan code is the code of "Q"
        { "\x1b[5~", 0, 73 },
        { "\x1b[H", 0, 71 },
        { "\x1b[4~", 0, 79 },  // End, Linux console
        { "\x1b[3~", 0, 83 },
        { "\x1bOP", 0, 59 },       // F1
        { "\x1b[[A", 0, 59 },      // F1, Linux console
        { "\x1b[15~", 0, 63 },     // F5
        { "\x1b[21~", 0, 68 },     // F10
        { "\x1b[24~", 0, 134 },    // F12
        { "\x1b[1;5D", 0, 115 },   // Ctrl-Left
        { "\x1b[21;3~", 0, 113 },  // Alt-F10: its scan code is the code of "q"
        { "\x1b[1;2P", 0, 84 },    // Shift-F1
        { "\x1b[5A", 0, 141 },     // Ctrl-Up, xterm's older form
        { "\x1b[2B", 0, 80 },      // Shift-Down in it: the plain key
        { "\x1b[Z", 0, 15 },       // Shift-Tab
        { "\x1bq", 0, 16 },        // Alt-Q
        { "\x1b"
          "a",
          0, 30 },
        { "\xc3\xa9", 130, 0 },      // é is byte 130 in code page 437
        { "\xe2\x82\xac", '?', 0 },  // a character the code page lacks
        { "\x1b[200~x", 'x', 0 },    // an unknown sequence is passed over
        { "\x1b[12;1Rq", 'q', 0 },   // so is a late cursor-position answer
        { "\x1b[1;1Rq", 'q', 0 },    // at the top left too, though it spells Shift-less F3
        { "\x1b[43;132Rq", 'q', 0 },
        { "\x1b]11;rgb:0000/0000/0000\aq", 'q', 0 },      // a colour answer, ended by BEL
        { "\x1b]11;rgb:ffff/ffff/ffff\x1b\\q", 'q', 0 },  // ended by ESC backslash
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        Type(c.bytes);
        Key k = ReadKey();
        EXPECT_EQ(c.code, k.Code);
        EXPECT_EQ(c.scan, k.Scan);
        EXPECT_FALSE(k.NoKeyboard);
    }
}

// A byte that begins no valid UTF-8 character is a key of its own, that
// byte, and what came after it is read again: the key after it counts.
TEST_F(KeysTest, BytesThatAreNoUtf8AreKeysOfTheirOwn)
{
    struct Case {
        const char*      bytes;
        std::vector<int> codes;
    };
    const Case kCases[] = {
        { "\xe9q", { 0xE9, 'q' } },                          // a lead byte, then no continuation
        { "\xe9\x1b[6~", { 0xE9, 0, 81 } },                  // then a key without a character
        { "\xe2\x82", { 0xE2, 0x82 } },                      // cut off: nothing more came
        { "\xe2\x82q", { 0xE2, 0x82, 'q' } },                // cut off by another key
        { "\xc1\x91", { 0xC1, 0x91 } },                      // an overlong "Q" is no Q
        { "\xe0\x81\x91", { 0xE0, 0x81, 0x91 } },            // nor is a longer one
        { "\xed\xa0\x80", { 0xED, 0xA0, 0x80 } },            // a surrogate
        { "\xf4\x90\x80\x80", { 0xF4, 0x90, 0x80, 0x80 } },  // past U+10FFFF
        { "\x80\xc3\xa9", { 0x80, 130 } },                   // a stray continuation, then é
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        UseFakeTerminal(false);
        Type(c.bytes);
        std::vector<int> got;
        for (size_t i = 0; i < c.codes.size(); ++i) got.push_back(WaitKey());
        EXPECT_EQ(c.codes, got);
        EXPECT_EQ('Q', WaitKey());  // nothing left over: no keyboard
    }
}

TEST_F(KeysTest, AKeyWithoutACharacterGivesZeroThenItsScanCode)
{
    Type("\x1b[6~x");
    EXPECT_EQ(0, WaitKey());
    EXPECT_EQ(81, WaitKey());
    EXPECT_EQ('x', WaitKey());
}

TEST_F(KeysTest, WithoutAKeyboardAKeyReadQuits)
{
    Type("");
    EXPECT_EQ('Q', WaitKey());
    EXPECT_EQ('Q', WaitKey());
}

TEST_F(KeysTest, TypedAheadBytesComeFirst)
{
    Type("ab");
    EXPECT_EQ('a', WaitKey());
    EXPECT_EQ('b', WaitKey());
}

// A cursor-position answer that comes after the start-up wait gave up, and
// keys typed before and after it: the keys in order, the answer never a key.
TEST_F(KeysTest, KeysAroundALateCursorAnswerStayInOrder)
{
    Type("ab\x1b[1;1Rc\x1b[A");
    EXPECT_EQ('a', WaitKey());
    EXPECT_EQ('b', WaitKey());
    EXPECT_EQ('c', WaitKey());
    EXPECT_EQ(0, WaitKey());
    EXPECT_EQ(72, WaitKey());
}

// Bytes that reach the terminal at set times, read on a clock that only the
// reads move: a read that gives up has taken its whole timeout.
struct TimedByte {
    int  At;  // ms
    char Byte;
};
std::vector<TimedByte> Timeline;
size_t                 TimelineAt = 0;
int                    Now = 0;

int ReadOnTheClock(unsigned char* out, int timeout_ms)
{
    if (TimelineAt == Timeline.size()) return kNoKeyboard;
    const TimedByte& next = Timeline[TimelineAt];
    if (timeout_ms >= 0 && next.At > Now + timeout_ms) {
        Now += timeout_ms;
        return kNoByte;
    }
    if (next.At > Now) Now = next.At;
    *out = static_cast<unsigned char>(next.Byte);
    ++TimelineAt;
    return 0;
}

// A sequence's bytes follow each other within 50 ms; an Esc that nothing
// follows that soon is the Esc key, and the next byte a key of its own.
TEST_F(KeysTest, ASequenceIsBytesWithin50MsOfEachOther)
{
    struct Case {
        const char*            what;
        std::vector<TimedByte> bytes;
        std::vector<int>       codes;
    };
    const Case kCases[] = {
        { "cursor up, each byte 45 ms after the last", { { 0, 27 }, { 45, '[' }, { 90, 'A' } }, { 0, 72 } },
        { "Esc, then [ and A 55 ms later", { { 0, 27 }, { 55, '[' }, { 56, 'A' } }, { 27, '[', 'A' } },
        { "Alt-X: x 45 ms after Esc", { { 0, 27 }, { 45, 'x' } }, { 0, 45 } },
        { "Esc, then x 55 ms later", { { 0, 27 }, { 55, 'x' } }, { 27, 'x' } },
        { "F5 cut off after 55 ms: passed over",
          { { 0, 27 }, { 10, '[' }, { 20, '1' }, { 75, '5' }, { 80, 'q' } },
          { '5', 'q' } },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        UseFakeTerminal(false);
        Terminal.ReadByte = ReadOnTheClock;
        Timeline = c.bytes;
        TimelineAt = 0;
        Now = 0;
        std::vector<int> got;
        for (size_t i = 0; i < c.codes.size(); ++i) got.push_back(WaitKey());
        EXPECT_EQ(c.codes, got);
        EXPECT_EQ(Timeline.size(), TimelineAt);
    }
}

class KeysDeathTest : public KeysTest {};

TEST_F(KeysDeathTest, CtrlCAtAKeyReadEndsWithStatus255)
{
    Terminal.Write = [](const char* b, size_t n) {
        return write(2, b, n) == static_cast<ssize_t>(n) ? 0 : 5;
    };
    KnownTerminal.IsTerminal = false;
    Type("x");
    BreakRequested = 1;
    EXPECT_EXIT(WaitKey(), testing::ExitedWithCode(255), "\\^C");
}

}  // namespace
