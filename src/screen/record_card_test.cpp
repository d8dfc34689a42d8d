// Tests of the record card: what each card leaves in display memory, and how
// few bytes the direct path sends from one card to the next.
#include "screen.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include "activitylog/activity_log.h"
#include "console/console.h"
#include "console/cp437.h"
#include "platform/unix/terminal.h"
#include "fakes/fake_terminal.h"
#include "settings/search_settings.h"

namespace {

const std::string& Sent = FakeTerminal.Sent;

class RecordCardTest : public testing::Test {
protected:
    void SetUp() override
    {
        UseFakeTerminal(true);
        ResetActivityLog();
        Store(Settings.FromDate, "03/01/88");
        Store(Settings.ToDate, "04/01/88");
        Store(Settings.UserName, "*");
    }
    void TearDown() override
    {
        UseSystemTerminal();
        ResetActivityLog();
    }
    // Decodes a record from its two log lines and shows its card; the key
    // given continues the walk.
    void Show(const char* first, const char* second, const char* key = " ")
    {
        KeptLine a, b;
        Store(a, first);
        Store(b, second);
        DecodeRecord(a, b, TextVocabulary::Screen);
        TypeKeys(key);
        ShowRecordCard();
    }
};

std::string Row(int y, int x1 = 1, int x2 = kScreenColumns)
{
    std::string s;
    for (int x = x1; x <= x2; ++x) s += static_cast<char>(Screen[y - 1][x - 1].Char);
    return s;
}

// Card line k's value, as wide as the longest name: screen columns 24-46, row 11 + k.
std::string CardValue(int k) { return Row(11 + k, 24, 46); }

// ---- Display memory ----

// Each card overwrites the one before in place; only the name and the speed
// have trailers to blank out a longer value.
TEST_F(RecordCardTest, ACardLeavesWhatItsTrailersDoNotReach)
{
    struct Case {
        const char* after;
        const char* after_second;
        const char* name;    // card line 0, screen columns 24-46
        const char* logoff;  // card line 2, columns 24-31
        const char* speed;   // card line 5, columns 24-46
    };
    // Each after the same card: a 23-character name, a local entry.
    const Case kCases[] = {
        // 5 characters: the 18 blanks reach the old name's end.
        { "Y 880302 0930 24 - ALICE", "  880302 1000", "ALICE                  ", "03/02/88",
          "2400                   " },
        // 4 characters: one of the old name is left.
        { "Y 880302 0930 96 - ALAN", "  880302 1000", "ALAN                  O", "03/02/88",
          "9600                   " },
        // No second line: the short logoff date leaves the old one's tail.
        { "Y 880302 0930 24 - BOB", "", "BOB                  PO", "///01/88", "2400                   " },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.after);
        ResetConsole();
        DrawSearchScreen();
        Show("N 880301 0930  L - ALEXANDRA CONSTANTINOPOLOUS", "  880301 1000");
        Show(c.after, c.after_second);
        EXPECT_EQ(c.name, CardValue(0));
        EXPECT_EQ(c.logoff, Row(13, 24, 31));
        EXPECT_EQ(c.speed, CardValue(5));
    }
}

// ---- Bytes sent ----

// Length of the cursor move "ESC [ y ; x H".
size_t CursorMoveBytes(int x, int y) { return 4 + std::to_string(x).size() + std::to_string(y).size(); }

TEST_F(RecordCardTest, DirectPathSendsLittleMoreThanWhatChangedBetweenCards)
{
    DrawSearchScreen();
    Show("N 880301 0005  L * ALEXANDRA CONSTANTINOPOLOUS", "  880301 0140");
    Cell before[kScreenRows][kScreenColumns];
    std::memcpy(before, KnownTerminal.Shown, sizeof before);
    FakeTerminal.Sent.clear();
    Show("Y 880315 2105 24 - JOHN SMITH", "  880315 2140");

    // The least any terminal needs: the changed glyphs, a cursor move to the
    // start of each run of changed cells, and the cursor put back.
    size_t changed = 0, glyph_bytes = 0, runs = 0, move_bytes = 0;
    for (int y = 0; y < kScreenRows; ++y)
        for (int x = 0; x < kScreenColumns; ++x) {
            if (CellsEqual(before[y][x], Screen[y][x])) continue;
            ++changed;
            char utf8[3];
            glyph_bytes += AppendGlyphUtf8(Screen[y][x].Char, utf8);
            if (x > 0 && !CellsEqual(before[y][x - 1], Screen[y][x - 1])) continue;
            ++runs;
            move_bytes += CursorMoveBytes(x + 1, y + 1);
        }
    move_bytes += CursorMoveBytes(Console.CursorX, Console.CursorY);
    size_t least = glyph_bytes + move_bytes;
    RecordProperty("ChangedCells", static_cast<int>(changed));
    RecordProperty("Runs", static_cast<int>(runs));
    RecordProperty("LeastBytes", static_cast<int>(least));
    RecordProperty("SentBytes", static_cast<int>(Sent.size()));
    EXPECT_LE(Sent.size(), 2 * least) << changed << " cells changed in " << runs << " runs";
    EXPECT_EQ(std::string::npos, Sent.find("PRESS ANY KEY"));
    EXPECT_EQ(std::string::npos, Sent.find("User's Name"));
    EXPECT_EQ(std::string::npos, Sent.find("\xe2\x94\x82"));  // the box's side
}

// Character by character the same cells go out, for at most twice the bytes
// of the direct path: the first screen and a card after it.
TEST_F(RecordCardTest, CharacterPathCostsAtMostTwiceTheDirectPath)
{
    size_t first[2], card[2];
    Cell   shown[2][kScreenRows][kScreenColumns];
    for (int path = 0; path < 2; ++path) {
        UseFakeTerminal(true);
        Console.DirectWrites = path == 0;
        DrawSearchScreen();
        Show("N 880301 0005  L * ALEXANDRA CONSTANTINOPOLOUS", "  880301 0140");
        first[path] = Sent.size();
        FakeTerminal.Sent.clear();
        Show("Y 880315 2105 24 - JOHN SMITH", "  880315 2140");
        card[path] = Sent.size();
        std::memcpy(shown[path], KnownTerminal.Shown, sizeof shown[path]);
    }
    RecordProperty("FirstScreenDirect", static_cast<int>(first[0]));
    RecordProperty("FirstScreenCharacters", static_cast<int>(first[1]));
    RecordProperty("CardDirect", static_cast<int>(card[0]));
    RecordProperty("CardCharacters", static_cast<int>(card[1]));
    EXPECT_LE(first[1], 2 * first[0]);
    EXPECT_LE(card[1], 2 * card[0]);
    for (int y = 0; y < kScreenRows; ++y)
        for (int x = 0; x < kScreenColumns; ++x)
            ASSERT_TRUE(CellsEqual(shown[0][y][x], shown[1][y][x])) << "cell " << x + 1 << "," << y + 1;
}

TEST_F(RecordCardTest, TheSameCardAgainSendsNothing)
{
    DrawSearchScreen();
    Show("Y 880315 2105 24 - JOHN SMITH", "  880315 2140");
    FakeTerminal.Sent.clear();
    Show("Y 880315 2105 24 - JOHN SMITH", "  880315 2140");
    EXPECT_EQ("", Sent);
}

}  // namespace
