// Tests of the Windows console back end's other doors: the plain stream,
// key records, a break at the key wait, the console's close and the
// command tail.
#include "fake_console.h"

#include <string>
#include <vector>
#include "common/files.h"

namespace {

using namespace fake_console;

// ---- The plain stream ----

TEST_F(WinConsoleTest, PlainOutputIsUtf8WithLineFeeds)
{
    // With the output marked as no console, all text has to arrive in Streamed and the count of
    // cell writes has to stay at zero.
    KnownBuffer.IsConsole = false;
    ResetConsole();
    // Code page 437 bytes 0xC9 and 0xCD are the double-line corner and bar; each takes three bytes
    // in UTF-8, so these three bytes come out as seven.
    PutText("A\xC9\xCD");
    NewLine();
    // PutGlyphs draws control codes as their code page 437 pictures: 1 is the smiling face and 13
    // the eighth note, so the "\r" here must not act as a carriage return.
    PutGlyphs("\x01\r", 2);
    FlushScreen();
    EXPECT_EQ("A\u2554\u2550\n\u263A\u266A", Streamed);
    EXPECT_EQ(0, CellWrites);
}

// ---- Keys ----

TEST_F(WinConsoleTest, KeyRecordsBecomePcKeys)
{
    struct Case {
        const char*  what;
        INPUT_RECORD record;
        int          code, scan;
    };
    // The expected scan is not always the record's own: Down keeps 0x50 = 80, but Alt-1 turns 2
    // into 120 and Shift-F10 turns 68 into 93. Right Alt with left Ctrl is AltGr and yields the
    // character '@', while right Alt alone with X yields scan 45. The last row is the one release
    // that counts, because a number typed on the keypad under Alt delivers its character when Alt
    // goes up.
    const Case kCases[] = {
        { "a", KeyRecord('A', 0x1E, L'a'), 'a', 0 },
        { "Q", KeyRecord('Q', 0x10, L'Q', SHIFT_PRESSED), 'Q', 0 },
        { "e acute", KeyRecord(0, 0, L'\u00E9'), 130, 0 },
        { "no code page 437 form", KeyRecord(0, 0, L'\u20AC'), '?', 0 },
        { "Ctrl-A", KeyRecord('A', 0x1E, 1, LEFT_CTRL_PRESSED), 1, 0 },
        { "Esc without its character", KeyRecord(VK_ESCAPE, 1, 0), 27, 0 },
        { "Enter", KeyRecord(VK_RETURN, 0x1C, L'\r'), 13, 0 },
        { "Down", KeyRecord(VK_DOWN, 0x50, 0, ENHANCED_KEY), 0, 80 },
        { "Page Down", KeyRecord(VK_NEXT, 0x51, 0, ENHANCED_KEY), 0, 81 },
        { "Ctrl-Left", KeyRecord(VK_LEFT, 0x4B, 0, ENHANCED_KEY | RIGHT_CTRL_PRESSED), 0, 115 },
        { "left Ctrl-Page Down", KeyRecord(VK_NEXT, 0x51, 0, ENHANCED_KEY | LEFT_CTRL_PRESSED), 0, 118 },
        { "right Alt-X", KeyRecord('X', 0x2D, L'x', RIGHT_ALT_PRESSED), 0, 45 },
        { "Alt-Home", KeyRecord(VK_HOME, 0x47, 0, ENHANCED_KEY | LEFT_ALT_PRESSED), 0, 151 },
        { "F1", KeyRecord(VK_F1, 0x3B, 0), 0, 59 },
        { "Shift-F10", KeyRecord(VK_F10, 0x44, 0, SHIFT_PRESSED), 0, 93 },
        { "F12", KeyRecord(VK_F12, 0x58, 0), 0, 134 },
        { "Alt-F11", KeyRecord(VK_F11, 0x57, 0, LEFT_ALT_PRESSED), 0, 139 },
        { "Alt-X", KeyRecord('X', 0x2D, L'x', LEFT_ALT_PRESSED), 0, 45 },
        { "Alt-1", KeyRecord('1', 0x02, L'1', LEFT_ALT_PRESSED), 0, 120 },
        { "AltGr-Q types a character", KeyRecord('Q', 0x10, L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED), '@',
          0 },
        { "Shift-Tab", KeyRecord(VK_TAB, 0x0F, L'\t', SHIFT_PRESSED), 0, 15 },
        { "Ctrl-2", KeyRecord('2', 0x03, 0, LEFT_CTRL_PRESSED), 0, 3 },
        { "keypad 5 without Num Lock", KeyRecord(VK_CLEAR, 0x4C, 0), 0, 76 },
        { "Alt and 130 on the keypad", KeyRecord(VK_MENU, 0x38, L'\u00E9', 0, false), 130, 0 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Key k;
        ASSERT_TRUE(KeyFromEvent(c.record.Event.KeyEvent, &k));
        EXPECT_EQ(c.code, k.Code);
        // Code 0 marks a key without a character, which its scan code then tells apart; for the
        // other rows the 0 under scan is a filler and is not compared.
        if (c.code == 0) {
            EXPECT_EQ(c.scan, k.Scan);
        }
    }
}

TEST_F(WinConsoleTest, InputThatIsNoKeyIsPassedOver)
{
    // The first record differs from the "a" row of the table above only in going up. The Alt press
    // carries no character, unlike the Alt release that ends a keypad number.
    const INPUT_RECORD kNoKeys[] = {
        KeyRecord('A', 0x1E, L'a', 0, false),  // a key going up
        KeyRecord(VK_SHIFT, 0x2A, 0, SHIFT_PRESSED),
        KeyRecord(VK_CONTROL, 0x1D, 0, LEFT_CTRL_PRESSED),
        KeyRecord(VK_MENU, 0x38, 0, LEFT_ALT_PRESSED),
        KeyRecord(VK_CAPITAL, 0x3A, 0),
        KeyRecord(0, 0, 0),  // nothing at all
    };
    for (const INPUT_RECORD& r : kNoKeys) {
        Key k;
        EXPECT_FALSE(KeyFromEvent(r.Event.KeyEvent, &k)) << r.Event.KeyEvent.wVirtualKeyCode;
    }
}

TEST_F(WinConsoleTest, WaitKeyGivesCharactersAndScanCodesInTurn)
{
    // A record that is no key event at all stands first in the queue, so the wait must read past
    // it before it can return anything.
    INPUT_RECORD focus = {};
    focus.EventType = FOCUS_EVENT;
    Typed = {
        focus,
        KeyRecord(VK_DOWN, 0x50, 0, ENHANCED_KEY),
        KeyRecord(VK_DOWN, 0x50, 0, ENHANCED_KEY, false),
        KeyRecord('A', 0x1E, L'a', 0, true, 3),  // held down: three of them
        KeyRecord(VK_SHIFT, 0x2A, 0, SHIFT_PRESSED),
        KeyRecord('Q', 0x10, L'Q', SHIFT_PRESSED),
    };
    std::vector<int> got;
    // Down takes two calls, 0 and then 80; the repeat count of 3 gives three more and Q the sixth.
    // The seventh call finds the queue used up.
    for (int i = 0; i < 7; ++i) got.push_back(WaitKey());
    EXPECT_EQ((std::vector<int> { 0, 80, 'a', 'a', 'a', 'Q', 'Q' }), got);  // then no keyboard: 'Q'
}

using WinConsoleDeathTest = WinConsoleTest;

TEST_F(WinConsoleDeathTest, ABreakDuringTheKeyWaitEndsTheRunWith255)
{
    WinConsole.ReadInput = [](INPUT_RECORD*, DWORD) { return kInputBreak; };
    // The statement runs in a child process, so the exit does not end the test program; the empty
    // pattern accepts any error output, leaving the status as the only check.
    EXPECT_EXIT(WaitKey(), testing::ExitedWithCode(255), "");
}

// ---- The console's close ----

TEST_F(WinConsoleTest, AtTheConsolesCloseTheHeldBlocksAreWritten)
{
    wchar_t folder[MAX_PATH], name[MAX_PATH];
    ASSERT_NE(0u, GetTempPathW(MAX_PATH, folder));
    // A unique number of 0 makes Windows pick a free name and create the file, which is why the
    // name can be reused for every event below.
    ASSERT_NE(0u, GetTempFileNameW(folder, L"hld", 0, name));
    for (DWORD event : { CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT }) {
        SCOPED_TRACE(testing::Message() << "event " << event);
        // CREATE_ALWAYS empties the file for each event, so bytes from the previous round cannot
        // make this one pass. The share mode of 0 forbids a second open, hence the close before
        // the file is read back.
        HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        // The first block reached the file; the next two are held.
        static const char kBlocks[] = "first...second..third...";
        DWORD             n = 0;
        ASSERT_TRUE(WriteFile(file, kBlocks, 8, &n, nullptr));
        HeldWrites.Bytes = kBlocks;
        // Start and Count span all three blocks of 8 bytes, though the first is in the file
        // already; the result must still be 24 bytes, with no block doubled or lost.
        HeldWrites.Start = 0;
        HeldWrites.Count = 24;
        HeldWrites.Handle = HandleToLong(file);
        EXPECT_FALSE(OnConsoleControl(event));  // the process is left to end
        // Cleared before the close, so that HeldWrites never names a handle that is no longer
        // open.
        HeldWrites.Handle = -1;
        CloseHandle(file);
        file = CreateFileW(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        // Larger than the 24 bytes expected, so surplus bytes in the file would show up in n and
        // fail the comparison.
        char got[64] = {};
        ASSERT_TRUE(ReadFile(file, got, sizeof got, &n, nullptr));
        CloseHandle(file);
        EXPECT_EQ(std::string(kBlocks), std::string(got, n));
    }
    DeleteFileW(name);
}

// ---- The command tail ----

TEST(CommandTailTest, TheTailFollowsTheProgramsName)
{
    struct Case {
        const wchar_t* line;
        const char*    tail;
    };
    // The tail keeps the blank or tab that ended the name, and its inner and trailing blanks.
    // Blanks inside a quoted name do not end it, so an unclosed quote takes the whole line and
    // leaves an empty tail. Each lone surrogate becomes U+FFFD, the three bytes EF BF BD.
    const Case kCases[] = {
        { L"sesrv -F 03/01/88", " -F 03/01/88" },
        { L"SESRV.EXE", "" },
        { L"sesrv\t-U  JOHN   SMITH ", "\t-U  JOHN   SMITH " },
        { L"\"C:\\Program Files\\sesrv\\sesrv.exe\" -O T", " -O T" },
        { L"\"C:\\My Tools\\sesrv.exe\"-F @", "-F @" },            // the name's closing quote ends it
        { L"sesrv \"[MY REPORT.TXT]\"", " \"[MY REPORT.TXT]\"" },  // quotes are the tail's own
        // Every character as typed, in UTF-8; none becomes a "?".
        { L"sesrv -U J\u00DCRGEN \u0141UKASZ", " -U J\xc3\x9cRGEN \xc5\x81UKASZ" },
        { L"sesrv [ZA\u0141OGA.TXT] [R\u20AC.TXT] \U0001F600",
          " [ZA\xc5\x81OGA.TXT] [R\xe2\x82\xac.TXT] \xf0\x9f\x98\x80" },
        { L"sesrv \xD800x \xDC00", " \xef\xbf\xbdx \xef\xbf\xbd" },  // half a pair
        { L"\"unclosed -F", "" },
    };
    for (const Case& c : kCases) {
        char tail[64];
        CommandTailOf(c.line, tail, sizeof tail);
        EXPECT_EQ(std::string(c.tail), std::string(tail));
    }
    // Six bytes hold five characters and the terminating zero, so the date is cut after its first
    // digit.
    char small[6];
    CommandTailOf(L"sesrv -F 03/01/88", small, sizeof small);
    EXPECT_EQ(" -F 0", std::string(small));
    // The blank, "-U" and blank take 4 bytes; the next letter needs 2 and the zero 1, which makes
    // 7. The letter is dropped whole and one byte stays unused.
    CommandTailOf(L"sesrv -U \u0141", small, sizeof small);
    EXPECT_EQ(" -U ", std::string(small));  // no character is cut in two
}

}  // namespace
