// Tests of the report: the header, the notice before the create, the log
// kept intact, the kind texts the walk carries over, failed creates and the
// guard that keeps the log and the program's output intact.
#include "report/report.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/report_fixture.h"
#include "fakes/whole_run.h"

namespace {

// ---- Header and lines ----

TEST_F(ReportTest, HeaderRepeatsTheSettingsInFiveCrLfLines)
{
    struct Case {
        std::vector<const char*> words;
        const char*              name;
        std::string              header;
    };
    const Case kCases[] = {
        { { "-F", "03/01/88", "-T", "04/01/88", "[MARCH.TXT]" },
          "MARCH.TXT",
          Header("03/01/88", "04/01/88", "*") },
        { { "&" }, "DAILY.LOG", Header("03/15/88", "**/**/**", "*") },
        { { "[R.TXT]", "-F", "@", "-U", "JOHN", "SMITH" },
          "R.TXT",
          Header("03/15/88", "**/**/**", "JOHN SMITH") },
        { { "[R.TXT]", "-U" }, "R.TXT", Header("**/**/**", "**/**/**", "") },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name + std::string(" ") + c.words[0]);
        ResetReport();
        Settle(c.words);
        StartReport();
        CloseReport();
        // Exactly the header: nothing after the last line end, no Ctrl-Z.
        EXPECT_EQ(c.header, FakeFiles.Disk[c.name]);
    }
}

// ---- Notice and create ----

TEST_F(ReportTest, NoticeIsOnTheConsoleBeforeTheReportIsCreated)
{
    StartReport();
    const std::string blank(kScreenColumns, ' ');
    std::string       notice = " Sending output to FILE :  MARCH.TXT ";
    notice.resize(kScreenColumns, ' ');
    std::string banner = kBanner;
    banner.resize(kScreenColumns, ' ');
    EXPECT_EQ((std::vector<std::string> { blank, banner, blank, notice, blank }), RowsAtCreate);
    EXPECT_EQ(5, Console.CursorY);
    EXPECT_EQ(1, Console.CursorX);
    // The name and a blank each side in black on grey, then back to normal.
    for (int x = 27; x <= 37; ++x) {
        EXPECT_EQ(0, Screen[3][x - 1].Colours.Foreground) << x;
        EXPECT_EQ(7, Screen[3][x - 1].Colours.Background) << x;
    }
    EXPECT_EQ(7, Console.Colours.Foreground);
    EXPECT_EQ(0, Console.Colours.Background);
    FlushScreen();
    EXPECT_EQ("\n" + std::string(kBanner) + "\n\n Sending output to FILE :  MARCH.TXT \n", FakeTerminal.Sent);
}

// A report name stays the Unix file name as typed; the notice shows its
// UTF-8 as the characters (one that code page 437 lacks as "?").
TEST_F(ReportTest, NoticeShowsAUtf8ReportNameAsItsCharacters)
{
    struct Case {
        bool        utf8;
        const char* word;
        const char* created;
        std::string shown;
    };
    const Case kCases[] = {
        { true, "[R\xc3\x89SUM\xc3\x89.TXT]", "R\xc3\x89SUM\xc3\x89.TXT", "R\x90SUM\x90.TXT" },
        { true, "[\xe2\x82\xac.TXT]", "\xe2\x82\xac.TXT", "?.TXT" },
        { false, "[R\xc3\x89.TXT]", "R\xc3\x89.TXT", "R\xc3\x89.TXT" },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.word);
        ResetConsole();
        ResetReport();
        FakeFiles.Created.clear();
        CommandLineEncoding = c.utf8 ? TypedEncoding::Utf8 : TypedEncoding::Bytes;
        Settle({ c.word });
        StartReport();
        EXPECT_EQ(std::vector<std::string> { c.created }, FakeFiles.Created);
        EXPECT_EQ(" Sending output to FILE :  " + c.shown + " ",
                  RowsAtCreate[3].substr(0, 28 + c.shown.size()));
    }
}

TEST_F(ReportTest, LogIsOpenedOnlyForReadingAndOnlyTheReportIsCreated)
{
    const std::string log = "Y 880229 2300 24 - JOHN SMITH\r\n  880229 2330\r\n"
                            "Y 880301 0800 24 - JOHN SMITH\r\n  880301 0815\r\n"
                            "Y 880401 0800 24 - JOHN SMITH\r\n  880401 0815\r\n";
    ResetActivityLog();
    FakeFiles.Disk[kLogName] = log;
    FakeFiles.Opened.clear();
    OpenActivityLog();
    StartReport();
    RunRecordLoop();
    CloseReport();
    CloseActivityLog();
    EXPECT_EQ(std::vector<std::string> { kLogName }, FakeFiles.Opened);
    EXPECT_EQ(std::vector<std::string> { "MARCH.TXT" }, FakeFiles.Created);
    EXPECT_EQ(log, FakeFiles.Disk[kLogName]);
    EXPECT_EQ(Header("03/01/88", "04/01/88", "*") +
                  Lines({ "03/01/88[ 8:00 am ] - 03/01/88[ 8:15 am ] V = 2400 <YES> JOHN SMITH" }),
              Disk());
}

// A record in the window is decoded whether or not its name is selected, so
// its kind text is what a later record with an unknown kind code repeats; a
// record outside the window is not decoded at all.
TEST_F(ReportTest, KindTextCarriesOverFromEveryRecordInTheWindow)
{
    FakeFiles.Disk[kLogName] =
        "Y 880302 0800 24 - JOHN SMITH\r\n  880302 0815\r\n"
        "Y 880303 0800 24 + SYSOP\r\n  880303 0815\r\n"       // not selected, yet it sets "I"
        "Y 880401 0800 24 * JOHN SMITH\r\n  880401 0815\r\n"  // past the window: leaves "I"
        "Y 880304 0800 24 ? JOHN SMITH\r\n  880304 0815\r\n";
    ResetActivityLog();
    Settle({ "-F", "03/01/88", "-T", "04/01/88", "[MARCH.TXT]", "-U", "JOHN", "SMITH" });
    OpenActivityLog();
    StartReport();
    RunRecordLoop();
    CloseReport();
    EXPECT_EQ(Header("03/01/88", "04/01/88", "JOHN SMITH") +
                  Lines({ "03/02/88[ 8:00 am ] - 03/02/88[ 8:15 am ] V = 2400 <YES> JOHN SMITH",
                          "03/04/88[ 8:00 am ] - 03/04/88[ 8:15 am ] I = 2400 <YES> JOHN SMITH" }),
              Disk());
}

// ---- Failures ----

TEST_F(ReportDeathTest, FailedCreateEndsTheRunWithItsNumber)
{
    struct Case {
        int error;
        int code;
    };
    const Case kCases[] = {
        { ENOTDIR, 3 },  // a file on the way
        { ENOENT, 3 },   // a directory on the way is missing
        { EMFILE, 4 },  { EACCES, 5 }, { EISDIR, 5 }, { EROFS, 150 }, { ENXIO, 152 }, { EIO, 162 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "errno " << c.error);
        FakeFiles.CreateError = c.error;
        EXPECT_EXIT((ReportOnStderr(), StartReport()), testing::ExitedWithCode(c.code),
                    OnlyReportLine(c.code, "0200:0010"));
    }
}

// Creating the report would empty the log, or mix the console's lines into
// the file standard output (or standard error) writes to.
TEST_F(ReportDeathTest, ReportNamingTheLogOrTheOutputFileEndsWithError5BeforeAnyCreate)
{
    struct Case {
        const char* word;
        const char* place;
    };
    const Case kCases[] = {
        { "[ACTIVITY.LOG]", "0200:0008" },
        { "[OUT.TXT]", "0200:000C" },
    };
    FakeFiles.OutputFile = "OUT.TXT";
    Files.Create = [](const char* name, int*) {
        std::fprintf(stderr, "created %s\n", name);
        return 0;
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.word);
        Settle({ c.word });
        EXPECT_EXIT((ReportOnStderr(), StartReport()), testing::ExitedWithCode(5),
                    OnlyReportLine(5, c.place));
    }
}

// Each check on the created file has its own place: the create, the
// terminal test, the regular-file test.
TEST_F(ReportDeathTest, FailedTestsOfTheCreatedFileEndTheRunEachAtItsOwnPlace)
{
    struct Case {
        const char* failing;
        const char* place;
    };
    const Case kCases[] = {
        { "create", "0200:0010" },
        { "terminal test", "0200:0014" },
        { "regular-file test", "0200:0018" },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.failing);
        const std::string failing = c.failing;
        if (failing == "create") FakeFiles.CreateError = EIO;
        if (failing == "terminal test") Files.IsTerminal = [](int, bool*) { return EIO; };
        if (failing == "regular-file test") Files.IsRegularFile = [](int, bool*) { return EIO; };
        EXPECT_EXIT((ReportOnStderr(), StartReport()), testing::ExitedWithCode(162),
                    OnlyReportLine(162, c.place));
        UseFakeFiles();
        FakeFiles.Disk[kLogName] = "";
    }
}

}  // namespace
