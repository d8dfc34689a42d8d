// Tests of the usage screen: its lines in display memory and its output path.
#include "settings/search_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/console.h"
#include "fakes/fake_terminal.h"

namespace {

// The text is compared only after padding to a full row, where a lost trailing blank looks like an
// untouched cell, so length is held apart and pins the blanks too.
struct UsageLine {
    const char* text;
    size_t      length;  // as the screen is known to users
};

// A second copy of the texts, so that an edit to the usage screen's own table fails here; entry i
// is expected on row i + 1.
const UsageLine kUsageLines[] = {
    { "", 0 },
    { "SESRV.EXE Ver 1.35  Session Record Viewer for the BBS activity log          ", 76 },
    { "", 0 },
    { "    FORMAT |  C>SESRV {-F} {-T} {-O} { [filename] } {-U} ", 57 },
    { "", 0 },
    { "     WHERE |   {-F mm/dd/yy } This is the date to start the search with.  ", 74 },
    { "               Use **/**/** to start at the top of the ACTIVITY.LOG       ", 74 },
    { "               Computer replaces a \"@\" with the CURRENT date.             ", 74 },
    { "", 0 },
    { "               {-T mm/dd/yy } This is the date to stop the search with.   ", 74 },
    { "               Use **/**/** to end at the BOTTOM of the ACITIVTY.LOG      ", 74 },
    { "               Computer replaces a \"@\" with the CURRENT date.             ", 74 },
    { "", 0 },
    { "               {-O}   Follow with a D or T :                          ", 70 },
    { "               {-O D} For Direct Screen output (Fastest)              ", 70 },
    { "               {-O T} For BIOS output Routine  ( SLOW  )              ", 70 },
    { "", 0 },
    { "               [filename] If brackets are found then the file inside  ", 70 },
    { "               is used for the output as a ASCII file.                ", 70 },
    { "", 0 },
    { "               {-U User's name} This field will narrow the search to  ", 70 },
    { "               find only records with the \"User's name\" provided.     ", 70 },
    { "               If this field is omitted then * (ALL NAMES) is defaulted.  ", 74 },
    { "", 0 },
};

// Takes a row counted from 1, as the cursor is, while Screen counts from 0; colours are left out.
std::string ScreenRow(int row)
{
    std::string text;
    for (const Cell& cell : Screen[row - 1]) text += static_cast<char>(cell.Char);
    return text;
}

// Each test gets a fresh fake terminal and hands the system's back, so no test sees another's
// cursor or cells.
class UsageScreenTest : public testing::Test {
protected:
    void SetUp() override { UseFakeTerminal(false); }
    void TearDown() override { UseSystemTerminal(); }
};

TEST(BannerTest, BannerIs76CharactersWithNameAndVersionInFront)
{
    EXPECT_EQ(76u, std::strlen(kBanner));
    EXPECT_EQ(0, std::strncmp(kBanner, "SESRV.EXE Ver 1.35", 18));
    EXPECT_EQ(std::string(kBanner), kUsageLines[1].text);
}

// Each of the 24 entries ends with a line end, so the cursor comes to rest at column 1 of row 25
// with nothing scrolled away.
TEST_F(UsageScreenTest, LinesFillRows1To24AndLeaveTheCursorBelow)
{
    // Starting from true lets the last check prove that ShowUsage switches it off, not that it was
    // off already.
    Console.DirectWrites = true;  // as "-O D" leaves it
    ShowUsage();

    // The loop indexes the table by row, so a wrong size has to stop the test here.
    ASSERT_EQ(24u, std::size(kUsageLines));
    for (int row = 1; row <= 24; ++row) {
        const UsageLine& line = kUsageLines[row - 1];
        SCOPED_TRACE(row);
        ASSERT_EQ(line.length, std::strlen(line.text));
        std::string expected = line.text;
        // Padding makes the comparison cover the cells right of the text, which must still be
        // blank.
        expected.resize(kScreenColumns, ' ');
        EXPECT_EQ(expected, ScreenRow(row));
    }
    EXPECT_EQ(std::string(kScreenColumns, ' '), ScreenRow(25));
    EXPECT_EQ(1, Console.CursorX);
    EXPECT_EQ(25, Console.CursorY);
    EXPECT_FALSE(Console.DirectWrites);
}

TEST_F(UsageScreenTest, WritesInTheColoursInForceWithoutClearing)
{
    Screen[0][10].Char = '#';  // row 1 gets only a line end: must survive
    Console.Colours = CellColours { 14, 1, false };
    ShowUsage();

    EXPECT_EQ('#', Screen[0][10].Char);
    // The fourth entry lands on row 4, Screen[3], and its four leading blanks put the letter at
    // index 4.
    const Cell& f = Screen[3][4];  // the "F" of FORMAT
    EXPECT_EQ('F', f.Char);
    EXPECT_EQ(14, f.Colours.Foreground);
    EXPECT_EQ(1, f.Colours.Background);
}

}  // namespace
