// Tests of the command line: joining, presets, option markers, today's date
// and the output mode.
#include "settings/search_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "console/console.h"
#include "fakes/fake_terminal.h"

namespace {

const char* const kNoArgumentsLine = " -F **/**/** -T **/**/** -O D ";
const char* const kDailyLine = " -F @ -T **/**/** [DAILY.LOG] ";

// The program name in front, as the shell hands it over.
std::vector<const char*> Argv(const std::vector<const char*>& words)
{
    std::vector<const char*> argv { "sesrv" };
    argv.insert(argv.end(), words.begin(), words.end());
    return argv;
}

void Join(const std::vector<const char*>& words)
{
    const std::vector<const char*> argv = Argv(words);
    JoinCommandLine(static_cast<int>(argv.size()), argv.data());
}

class CommandLineTest : public testing::Test {
protected:
    void SetUp() override
    {
        Settings = {};
        CommandLine = {};
        CommandLineEncoding = TypedEncoding::Bytes;
        UnknownCharactersMatchNothing = false;
        MakeTodayTextFrom(1988, 3, 15);
    }
    void TearDown() override
    {
        CommandLineEncoding = TypedEncoding::Bytes;
        UnknownCharactersMatchNothing = false;
    }
};

// ---- Joining ----

struct JoinCase {
    std::vector<const char*> words;
    std::string              line;
};

const JoinCase kJoinCases[] = {
    { {}, kNoArgumentsLine },
    { { "", "   ", "\t\r\n" }, kNoArgumentsLine },  // only separators
    { { "-F", "03/01/88", "-T", "04/01/88", "-U", "JOHN", "SMITH" },
      " -F 03/01/88 -T 04/01/88 -U JOHN SMITH " },
    { { "-U", "JOHN  SMITH" }, " -U JOHN SMITH " },        // quoted by the shell
    { { "-U", "JOHN", "", "SMITH" }, " -U JOHN SMITH " },  // empty argument
    { { " -F\t03/01/88\r\n" }, " -F 03/01/88 " },
    { { "\x7f-O\x01T\x1f" }, " -O T " },                // DEL and control bytes
    { { "-U", "\xb0NAME\xff" }, " -U \xb0NAME\xff " },  // bytes above 127 stay
    { { "&" }, kDailyLine },
    { { "-U", "SMITH&JONES" }, kDailyLine },  // "&" inside a word
    { { "-F", "?", "&" }, kDailyLine },       // "?" thrown away with the rest
};

TEST_F(CommandLineTest, ArgumentsAreJoinedWithOneBlankAroundEachWord)
{
    for (const JoinCase& c : kJoinCases) {
        SCOPED_TRACE(c.line);
        Join(c.words);
        EXPECT_EQ(c.line, AsString(CommandLine));
    }
}

TEST_F(CommandLineTest, JoinedLineIsCutAt200)
{
    const std::string long_word(250, 'A');
    Join({ long_word.c_str() });
    EXPECT_EQ(std::string(" ").append(long_word, 0, 199), AsString(CommandLine));

    // Markers past the cut are never seen.
    Join({ long_word.c_str(), "&", "?" });
    EXPECT_EQ(std::string(" ").append(long_word, 0, 199), AsString(CommandLine));

    // " -U" lands in the last columns but loses its closing blank.
    const std::string filler(196, 'X');
    Join({ filler.c_str(), "-U", "JOHN" });
    EXPECT_EQ(" " + filler + " -U", AsString(CommandLine));
    ReadSettingsFromCommandLine();
    EXPECT_EQ("*", AsString(Settings.UserName));
}

// ---- Reading the options ----

struct SettingsCase {
    std::vector<const char*> words;
    const char*              from_date;
    const char*              to_date;
    const char*              output_mode;
    const char*              report_name;
    const char*              user_name;
    const char*              from_key;
    const char*              to_key;
};

const SettingsCase kSettingsCases[] = {
    { { "-F", "03/01/88", "-T", "04/01/88", "-U", "JOHN", "SMITH" },
      "03/01/88",
      "04/01/88",
      "D",
      "",
      "JOHN SMITH",
      "880301",
      "880401" },
    { {}, "**/**/**", "**/**/**", "D", "", "*", "000000", "999999" },
    { { "&" }, "03/15/88", "**/**/**", "D", "DAILY.LOG", "*", "880315", "999999" },
    { { "-O", "T", "&", "?" },  // "&" wins
      "03/15/88",
      "**/**/**",
      "D",
      "DAILY.LOG",
      "*",
      "880315",
      "999999" },
    { { "-F", "@", "-T", "@" }, "03/15/88", "03/15/88", "D", "", "*", "880315", "880315" },
    { { "-T", "@X", "-F", "12/01/99" },  // "@" in front is enough
      "12/01/99",
      "03/15/88",
      "D",
      "",
      "*",
      "991201",
      "880315" },
    { { "-F", "12/01/99", "-T", "01/31/00" },  // keys compare as text
      "12/01/99",
      "01/31/00",
      "D",
      "",
      "*",
      "991201",
      "000131" },
    { { "-F", "3/7/88", "-T", "04/01/88" },  // no leading zeros
      "3/7/88 -",
      "04/01/88",
      "D",
      "",
      "*",
      " -3//8",
      "880401" },
    { { "-T", "04/01/88", "-F", "3/7/88" },  // ...as the last word
      "3/7/88 ",
      "04/01/88",
      "D",
      "",
      "*",
      " 3//8",
      "880401" },
    { { "-f", "03/01/88", "-t", "04/01/88", "-u", "JOHN" },  // markers are upper case
      "**/**/**",
      "**/**/**",
      "D",
      "",
      "*",
      "000000",
      "999999" },
    { { "-F", "03/07/88", "-U" },  // "-U" last: empty name
      "03/07/88",
      "**/**/**",
      "D",
      "",
      "",
      "880307",
      "999999" },
    { { "-U", "ALEXANDRA", "CONSTANTINOPOLOUS", "SMITH" },  // cut to 23
      "**/**/**",
      "**/**/**",
      "D",
      "",
      "ALEXANDRA CONSTANTINOPO",
      "000000",
      "999999" },
    { { "-U", "JOHN", "-O", "T" },  // options after "-U" join the name
      "**/**/**",
      "**/**/**",
      "T",
      "",
      "JOHN -O T",
      "000000",
      "999999" },
    { { "[REPORT.TXT]" }, "**/**/**", "**/**/**", "D", "REPORT.TXT", "*", "000000", "999999" },
    { { "[REPORT.TXT" }, "**/**/**", "**/**/**", "D", "", "*", "000000", "999999" },
    { { "REPORT.TXT]" }, "**/**/**", "**/**/**", "D", "", "*", "000000", "999999" },
    { { "-F", "03/01/88", "[MY", "REPORT.TXT]", "-U", "JOHN" },  // a blank inside the brackets
      "03/01/88",
      "**/**/**",
      "D",
      "MY REPORT.TXT",
      "JOHN",
      "880301",
      "999999" },
    { { "X]", "[Y" },  // "] " before " ["
      "**/**/**",
      "**/**/**",
      "D",
      "",
      "*",
      "000000",
      "999999" },
    { { "[ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghij]" },  // cut to 40
      "**/**/**",
      "**/**/**",
      "D",
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd",
      "*",
      "000000",
      "999999" },
    { { "-O", "T" }, "**/**/**", "**/**/**", "T", "", "*", "000000", "999999" },
    { { "-OT" }, "**/**/**", "**/**/**", "D", "", "*", "000000", "999999" },
    { { "-O", "d" }, "**/**/**", "**/**/**", "d", "", "*", "000000", "999999" },
    { { "-O", "TEXT" }, "**/**/**", "**/**/**", "T", "", "*", "000000", "999999" },
    { { "-O" }, "**/**/**", "**/**/**", "", "", "*", "000000", "999999" },  // nothing after it
};

TEST_F(CommandLineTest, OptionsAreSlicedAfterTheirMarkers)
{
    for (const SettingsCase& c : kSettingsCases) {
        Join(c.words);
        SCOPED_TRACE(std::string("[").append(AsString(CommandLine)).append("]"));
        ASSERT_FALSE(Contains(CommandLine, '?'));
        ReadSettingsFromCommandLine();
        const SearchSettings& s = Settings;
        EXPECT_EQ(c.from_date, AsString(s.FromDate));
        EXPECT_EQ(c.to_date, AsString(s.ToDate));
        EXPECT_EQ(c.output_mode, AsString(s.OutputMode));
        EXPECT_EQ(c.report_name, AsString(s.ReportName));
        EXPECT_EQ(c.user_name, AsString(s.UserName));
        EXPECT_EQ(c.from_key, AsString(s.FromKey));
        EXPECT_EQ(c.to_key, AsString(s.ToKey));
    }
}

// The log is in code page 437; words typed in UTF-8 give the user name in it,
// and the report name stays the Unix file name as typed.
TEST_F(CommandLineTest, InUtf8TheUserNameBecomesCodePage437AndTheReportNameStaysAsTyped)
{
    struct Case {
        bool                     utf8;
        std::vector<const char*> words;
        std::string              user_name;
        std::string              report_name;
    };
    const Case kCases[] = {
        { true, { "[R.TXT]", "-U", "HANS", "M\xc3\x9cLLER" }, "HANS M\x9aLLER", "R.TXT" },
        { false, { "[R.TXT]", "-U", "HANS", "M\xc3\x9cLLER" }, "HANS M\xc3\x9cLLER", "R.TXT" },
        { true, { "-U", "JOHN", "SMITH" }, "JOHN SMITH", "" },
        { true,
          { "-U", "\xc3\x89LODIE",
            "\xc3\x87"
            "A\xc3\xb1\xc3\xb3",
            "\xc3\x9f\xc2\xa3" },
          "\x90LODIE \x80"
          "A\xa4\xa2 \xe1\x9c",
          "" },  // French, Spanish, German, pound
        { true,
          { "-U", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\xe2\x96\x91" },
          "\xc9\xcd\xbb\xb0",
          "" },  // box, shade
        // The pictures of control codes (a face, a note, a bullet, a ring)
        // never become the codes: no CR, LF or BEL in the name.
        { true,
          { "-U", "A\xe2\x98\xba\xe2\x99\xaa"
                  "B\xe2\x80\xa2\xe2\x97\x99" },
          "A\xe2\x98\xba\xe2\x99\xaa"
          "B\xe2\x80\xa2\xe2\x97\x99",
          "" },
        // Overlong forms and surrogates are no UTF-8: an overlong "Q" is no Q.
        { true,
          { "-U", "\xc1\x91\xe0\x81\x91\xed\xa0\x80"
                  "Z" },
          "\xc1\x91\xe0\x81\x91\xed\xa0\x80"
          "Z",
          "" },
        // Characters code page 437 lacks stay as typed; so does what is no UTF-8.
        { true,
          { "-U", "\xe2\x82\xac",
            "\xc5\x81\xc3\xb3"
            "d\xc5\xba",
            "\xff\xc3" },
          "\xe2\x82\xac \xc5\x81\xa2"
          "d\xc5\xba \xff\xc3",
          "" },
        // 23 characters, not bytes; a kept character is never cut in two.
        { true,
          { "-U", "\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc"
                  "\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc"
                  "\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc" },
          std::string(23, '\x81'),
          "" },
        { true, { "-U", "ABCDEFGHIJKLMNOPQRSTUV\xe2\x82\xac" }, "ABCDEFGHIJKLMNOPQRSTUV", "" },
        { true, { "[R\xc3\x89SUM\xc3\x89.TXT]" }, "*", "R\xc3\x89SUM\xc3\x89.TXT" },
        { true, { "[\xe2\x82\xac.TXT]", "-U", "\xe2\x82\xac" }, "\xe2\x82\xac", "\xe2\x82\xac.TXT" },
    };
    for (const Case& c : kCases) {
        CommandLineEncoding = c.utf8 ? TypedEncoding::Utf8 : TypedEncoding::Bytes;
        Join(c.words);
        SCOPED_TRACE(std::string(c.utf8 ? "UTF-8 [" : "bytes [").append(AsString(CommandLine)).append("]"));
        ReadSettingsFromCommandLine();
        EXPECT_EQ(c.user_name, AsString(Settings.UserName));
        EXPECT_EQ(c.report_name, AsString(Settings.ReportName));
    }
}

// A report name keeps its first 40 characters, never part of one; where the
// words are bytes (the C locale), a byte is a character.
TEST_F(CommandLineTest, ReportNamesAreCutAtFortyCharactersNeverInsideOne)
{
    auto repeat = [](const std::string& s, int n) {
        std::string r;
        for (int i = 0; i < n; ++i) r += s;
        return r;
    };
    const std::string l_stroke = "\xc5\x81", e_acute = "\xc3\xa9", euro = "\xe2\x82\xac";
    struct Case {
        bool        utf8;
        std::string typed;
        std::string kept;
    };
    const Case kCases[] = {
        { true, std::string("a").append(repeat(l_stroke, 20)),
          std::string("a").append(repeat(l_stroke, 20)) },                         // 21 characters, 41 bytes
        { true, repeat(e_acute, 21) + ".TXT", repeat(e_acute, 21) + ".TXT" },      // 25 characters
        { true, repeat(l_stroke, 41), repeat(l_stroke, 40) },                      // the 41st goes whole
        { true, std::string(39, 'A') + euro + "B", std::string(39, 'A') + euro },  // three bytes count one
        { true, std::string(38, 'A') + "\xff\xc5" + euro,
          std::string(38, 'A') + "\xff\xc5" },  // no UTF-8: a byte each
        { false, std::string("a").append(repeat(l_stroke, 20)),
          std::string("a").append(repeat(l_stroke, 19)).append("\xc5") },  // bytes: cut at 40
    };
    for (const Case& c : kCases) {
        CommandLineEncoding = c.utf8 ? TypedEncoding::Utf8 : TypedEncoding::Bytes;
        const std::string word = std::string("[").append(c.typed).append("]");
        Join({ word.c_str() });
        SCOPED_TRACE(std::string(c.utf8 ? "UTF-8 " : "bytes ").append(word));
        ReadSettingsFromCommandLine();
        EXPECT_EQ(c.kept, AsString(Settings.ReportName));
    }
}

// Where the words were typed as characters (Windows), one that code page
// 437 lacks stands for no log byte: the name shows it as "?" and matches
// nothing. A "?" typed in the name is a "?", and the report name keeps every
// character as typed.
TEST_F(CommandLineTest, WhereUnknownCharactersMatchNothingTheNameShowsThemAsQuestionMarks)
{
    struct Case {
        std::vector<const char*> words;
        std::string              user_name;
        bool                     matches_nothing;
        std::string              report_name;
    };
    const Case kCases[] = {
        { { "-U", "\xc5\x81UKASZ" }, "?UKASZ", true, "" },
        { { "[ZA\xc5\x81OGA.TXT]", "-U", "HANS", "M\xc3\x9cLLER" },
          "HANS M\x9aLLER",
          false,
          "ZA\xc5\x81OGA.TXT" },
        { { "[R\xe2\x82\xac.TXT]", "-U", "\xe2\x82\xac", "\xf0\x9f\x98\x80" },
          "? ?",
          true,
          "R\xe2\x82\xac.TXT" },
        { { "-U", "\xc5" }, "?", true, "" },            // no UTF-8: the line was cut inside a character
        { { "-U", "A\xe2\x98\xba" }, "A?", true, "" },  // the picture of a control code is no code
        { { "-U", "JOHN", "SMITH" }, "JOHN SMITH", false, "" },
        { { "[\xc5\x81.TXT]" }, "*", false, "\xc5\x81.TXT" },
        // Only what is kept counts: a character past the 23rd is cut off.
        { { "-U", "ABCDEFGHIJKLMNOPQRSTUVW\xc5\x81" }, "ABCDEFGHIJKLMNOPQRSTUVW", false, "" },
        { { "-U", "ABCDEFGHIJKLMNOPQRSTUV\xc5\x81" }, "ABCDEFGHIJKLMNOPQRSTUV?", true, "" },
    };
    for (const Case& c : kCases) {
        CommandLineEncoding = TypedEncoding::Utf8;
        UnknownCharactersMatchNothing = true;
        Join(c.words);
        SCOPED_TRACE(std::string("[").append(AsString(CommandLine)).append("]"));
        EXPECT_FALSE(Contains(CommandLine, '?'));
        ReadSettingsFromCommandLine();
        EXPECT_EQ(c.user_name, AsString(Settings.UserName));
        EXPECT_EQ(c.matches_nothing, Settings.NameMatchesNothing);
        EXPECT_EQ(c.report_name, AsString(Settings.ReportName));
    }
    // A name that matches nothing is forgotten when the next line has none.
    Join({ "-F", "03/01/88" });
    ReadSettingsFromCommandLine();
    EXPECT_EQ("*", AsString(Settings.UserName));
    EXPECT_FALSE(Settings.NameMatchesNothing);
}

// ---- Today's date ----

struct TodayCase {
    int         year, month, day;
    const char* text;
};

const TodayCase kTodayCases[] = {
    { 1988, 3, 7, "03/07/88" },
    { 1988, 12, 25, "12/25/88" },
    { 2000, 1, 1, "01/01/00" },
    { 2024, 10, 9, "10/09/24" },
};

TEST_F(CommandLineTest, TodayIsMonthDayAndTheLastTwoDigitsOfTheYear)
{
    for (const TodayCase& c : kTodayCases) {
        SCOPED_TRACE(c.text);
        MakeTodayTextFrom(c.year, c.month, c.day);
        EXPECT_EQ(c.text, AsString(TodayText));
    }
}

TEST_F(CommandLineTest, TodayComesFromTheLocalDate)
{
    const std::time_t now = std::time(nullptr);
    std::tm           local {};
#ifdef _WIN32
    ASSERT_EQ(0, localtime_s(&local, &now));
#else
    ASSERT_NE(nullptr, localtime_r(&now, &local));
#endif
    char expected[16];
    std::strftime(expected, sizeof expected, "%m/%d/%y", &local);
    MakeTodayText();
    EXPECT_EQ(expected, AsString(TodayText));
}

// ---- Output mode ----

struct OutputModeCase {
    const char* mode;
    bool        before;
    bool        after;
};

const OutputModeCase kOutputModeCases[] = {
    { "D", false, true }, { "T", true, false }, { "d", false, false },  // lower case leaves the console alone
    { "t", true, true },  { "", false, false }, { "X", true, true },
};

TEST_F(CommandLineTest, OnlyUpperCaseDAndTChangeTheOutputPath)
{
    for (const OutputModeCase& c : kOutputModeCases) {
        SCOPED_TRACE(c.mode);
        Store(Settings.OutputMode, c.mode);
        Console.DirectWrites = c.before;
        ApplyOutputMode();
        EXPECT_EQ(c.after, Console.DirectWrites);
    }
}

// ---- The whole parse ----

class ParseCommandLineTest : public CommandLineTest {
protected:
    void SetUp() override
    {
        CommandLineTest::SetUp();
        UseFakeTerminal(false);
    }
    void TearDown() override { UseSystemTerminal(); }

    bool Parse(const std::vector<const char*>& words)
    {
        const std::vector<const char*> argv = Argv(words);
        return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    }
};

TEST_F(ParseCommandLineTest, QuestionMarkAnywhereShowsUsageAndSaysTheRunIsOver)
{
    const std::vector<const char*> cases[] = {
        { "?" },
        { "-F", "?" },
        { "-O", "D", "-U", "WHO?" },
    };
    for (const std::vector<const char*>& words : cases) {
        SCOPED_TRACE(words.back());
        ResetConsole();
        Settings = SearchSettings {};
        EXPECT_TRUE(Parse(words));
        EXPECT_EQ(0, Settings.UserName.Length);  // nothing parsed
        EXPECT_EQ('S', Screen[1][0].Char);       // the banner, on the usage screen's second line
    }
}

std::string ScreenRowText(int row)
{
    std::string text;
    for (const Cell& cell : Screen[row - 1]) text += static_cast<char>(cell.Char);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST_F(ParseCommandLineTest, OnlyTheWholeLinesHelpAndVersionEndTheRunWithTheirText)
{
    enum Shown { kUsage, kVersion, kSearch };
    struct HelpCase {
        std::vector<const char*> words;
        Shown                    shown;
    };
    const HelpCase cases[] = {
        { { "--help" }, kUsage },
        { { "--version" }, kVersion },
        { { " --version\t" }, kVersion },  // the same words
        { { "-h" }, kSearch },
        { { "-V" }, kSearch },
        { { "--HELP" }, kSearch },
        { { "-help" }, kSearch },
        { { "--help", "-F", "03/01/88" }, kSearch },
        { { "-U", "--version" }, kSearch },
        { { "--version", "--help" }, kSearch },
        { { "--versions" }, kSearch },
        { { "--version", "?" }, kUsage },  // "?" anywhere, as ever
        { { "--help", "&" }, kSearch },    // the daily report
    };
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        ResetConsole();
        Console.DirectWrites = true;
        Settings = SearchSettings {};
        EXPECT_EQ(c.shown != kSearch, Parse(c.words));
        switch (c.shown) {
        case kUsage:
            EXPECT_EQ(std::string(kBanner, 18), ScreenRowText(2).substr(0, 18));
            EXPECT_FALSE(Console.DirectWrites);
            break;
        case kVersion:
            EXPECT_EQ("sesrv 1.35", ScreenRowText(1));
            EXPECT_EQ("Copyright (c) 2026 The sesrv developers", ScreenRowText(2));
            EXPECT_EQ("MIT License: free to use, change and pass on; without warranty of any kind.",
                      ScreenRowText(3));
            EXPECT_EQ("", ScreenRowText(4));
            EXPECT_EQ(1, Console.CursorX);
            EXPECT_EQ(4, Console.CursorY);
            EXPECT_FALSE(Console.DirectWrites);  // the plain path, like the usage screen
            break;
        case kSearch:
            EXPECT_NE(0, Settings.UserName.Length);  // parsed as ever
            EXPECT_EQ("", ScreenRowText(1) + ScreenRowText(2));
            break;
        }
    }
}

TEST_F(ParseCommandLineTest, ParseReturnsWithTheSettingsFilled)
{
    EXPECT_FALSE(Parse({ "-F", "03/01/88", "-T", "04/01/88", "-U", "JOHN", "SMITH" }));
    EXPECT_TRUE(Equal(Settings.UserName, "JOHN SMITH"));
    EXPECT_FALSE(Parse({ "?", "&" }));
    EXPECT_TRUE(Equal(Settings.UserName, "*"));
}

}  // namespace
