// Tests of the report file: header and record lines byte for byte, the 128-byte
// blocks, failed writes and creates, and the guard that keeps the log intact.
#include "report/report.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

#include <gtest/gtest.h>

#include "activitylog/activity_log.h"
#include "activitylog/record_lines.h"
#include "report/report_lines.h"
#include "common/files.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/device.h"
#include "fakes/whole_run.h"
#include "settings/search_settings.h"
#include "fakes/fake_files.h"
#include "fakes/fake_terminal.h"

namespace {

// ---- In-memory files ----

const std::string kLogName = "ACTIVITY.LOG";

std::vector<std::string> RowsAtCreate;

std::string ScreenRow(int y)
{
    std::string s;
    for (int x = 1; x <= kScreenColumns; ++x) s += static_cast<char>(Screen[y - 1][x - 1].Char);
    return s;
}

void KeepRowsAtCreate(const char*)
{
    RowsAtCreate.clear();
    for (int y = 1; y <= 5; ++y) RowsAtCreate.push_back(ScreenRow(y));
}

// Each failing write says on stderr how much the disk holds, so a death test
// sees both that and any write the program should not have tried after it.
void SayWhatTheDiskHolds(const char* name)
{
    std::fprintf(stderr, "disk holds %zu\n", FakeFiles.Disk[name].size());
}

// ---- Fixture ----

const std::string kRule(42, '-');

std::string Lines(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& line : lines) s += line + "\r\n";
    return s;
}

std::string Header(const char* from, const char* to, const char* user)
{
    return Lines({ " Fields to Use Search Routine : ", std::string(" From      : ") + from,
                   std::string(" To        : ") + to, std::string(" User Name : ") + user, kRule });
}

// Settings as the command line leaves them, on 15 March 1988.
void Settle(std::vector<const char*> words)
{
    words.insert(words.begin(), "sesrv");
    MakeTodayTextFrom(1988, 3, 15);
    JoinCommandLine(static_cast<int>(words.size()), words.data());
    ReadSettingsFromCommandLine();
}

void WriteRecord(const char* first, const char* second)
{
    KeptLine a, b;
    Store(a, first);
    Store(b, second);
    DecodeRecord(a, b, TextVocabulary::Report);
    WriteReportLine();
}

const char kJohnFirst[] = "Y 880307 2105 24 - JOHN SMITH";
const char kJohnSecond[] = "  880307 2140";
const char kJohnLine[] = "03/07/88[ 9:05 pm ] - 03/07/88[ 9:40 pm ] V = 2400 <YES> JOHN SMITH";
// John's lines under the 140-byte header: each 69 bytes with its CR LF, and
// the one during which the first batch of a regular file fills.
constexpr size_t kJohnLineBytes = sizeof kJohnLine - 1 + 2;
constexpr size_t kLineThatFillsTheBatch = (kReportBatchBytes - 140 + kJohnLineBytes - 1) / kJohnLineBytes;

class ReportTest : public testing::Test {
protected:
    void SetUp() override
    {
        RowsAtCreate.clear();
        UseFakeFiles();
        FakeFiles.OnCreate = KeepRowsAtCreate;
        FakeFiles.OnFailedWrite = SayWhatTheDiskHolds;
        UseFakeTerminal(false);
        CommandLineInUtf8 = false;
        ResetActivityLog();
        ResetReport();
        Settings = SearchSettings {};
        FakeFiles.Disk[kLogName] = "";
        Settle({ "-F", "03/01/88", "-T", "04/01/88", "[MARCH.TXT]" });
        OpenActivityLog();
    }
    void TearDown() override
    {
        ResetReport();
        ResetActivityLog();
        Settings = SearchSettings {};
        CommandLineInUtf8 = false;
        UseSystemFiles();
        UseSystemTerminal();
    }

    static const std::string& Disk() { return FakeFiles.Disk["MARCH.TXT"]; }
};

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

TEST_F(ReportTest, RecordLinesJoinTheReportTextsUnderTheHeader)
{
    struct Case {
        const char* first;
        const char* second;
        const char* line;
    };
    const Case kCases[] = {
        { kJohnFirst, kJohnSecond, kJohnLine },
        { "N 880308 0005  L * NEW CALLER", "  880308 0030",
          "03/08/88[12:05 am ] - 03/08/88[12:30 am ] * = LOC! <NO > NEW CALLER" },
        { "Y 880309 1200 96 + SYSOP", "  880309 1315",
          "03/09/88[12:00 pm ] - 03/09/88[ 1:15 pm ] I = 9600 <YES> SYSOP" },
        // An unknown kind code keeps the kind text of the record before.
        { "N 880310 2359 12 ? ODD CODE", "  880311 0001",
          "03/10/88[11:59 pm ] - 03/11/88[12:01 am ] I = 1200 <NO > ODD CODE" },
        // The log's last line had no second line after it.
        { "Y 880312 0930 24 - LAST ONE", "", "03/12/88[ 9:30 am ] - //[12 am ] V = 2400 <YES> LAST ONE" },
    };
    StartReport();
    std::vector<std::string> expected;
    for (const Case& c : kCases) {
        WriteRecord(c.first, c.second);
        expected.push_back(c.line);
    }
    CloseReport();
    EXPECT_EQ(Header("03/01/88", "04/01/88", "*") + Lines(expected), Disk());
    ASSERT_EQ(1u, FakeFiles.Closed.size());
    EXPECT_EQ("MARCH.TXT", FakeFileName(FakeFiles.Closed[0]));
}

// The usual record's line is put together straight from its kept lines; any
// record, usual or not, must come out as decoding it first makes it.
TEST_F(ReportTest, RecordLinesFromKeptLinesEqualDecodedRecordLines)
{
    const std::vector<std::pair<const char*, const char*>> kRecords = {
        { "Y 880301 ?005 24 ? UNKNOWN FIRST", "  880301 0030" },  // no kind text yet
        { "Y 880307 2105 24 - JOHN SMITH", "  880307 2140" },
        { "N 880308 0005  L * NEW CALLER", "  880308 1230" },
        { "Y 880309 1200 96 + SYSOP", "  880309 1315" },
        { "N 880310 2359 12 ? ODD CODE", "  880311 0001" },  // the kind of the record before
        { "Y 880311 9959 L  - A", "  880311 0000" },         // hour 99; "L " is no local entry
        { "Y 880311 1359 9L - B", "  880311 1400" },         // nor is "9L"
        { "Y 880312 0930 24 - ", "  880312 0945" },          // line of 19: no name
        { "Y 880312 0930 24 -", "  880312 0945" },           // line of 18
        { "Y 880312 0930 24 ", "  880312 0945" },            // line of 17: no kind
        { "Y 880313 0930 24 - ALEXANDRA CONSTANTINOPOLOUS", "  880313 09" },
        { "Y 880313 0930 24 - NAME OF EXACTLY 23 BYTE", "  880313 094" },  // second line of 12
        { "Y 880314  930 24 - BLANK HOUR", "  880314 0945" },
        { "N 880314 0930 24 - BLANK LOGOFF HOUR", "  880314 x945" },
        { "Y 8803 0930", "" },  // short everything
        { "N", "  880315 1200" },
    };
    // The walk leaves other bytes of the log past a kept line's end; none of
    // them may show.
    const std::string kGhost = "Y 880399 9999 99 + GHOST OF A RECORD LINE BEFORE IT";
    // Way 0 decodes each record; the others put its line together straight
    // from its lines, each way this processor has.
    std::vector<std::string> disks;
    for (int way = 0; way <= ReportLineWriters().Count; ++way) {
        ResetActivityLog();
        ResetReport();
        StartReport();
        for (const auto& [first, second] : kRecords) {
            // Bytes past each line's end are those of a longer line before.
            KeptLine a, b;
            Store(a, kGhost.c_str());
            Store(b, kGhost.c_str());
            Store(a, first);
            Store(b, second);
            const SelectedLines found { { a.Chars, a.Length }, { b.Chars, b.Length }, 0 };
            if (way == 0) {
                StopAtRecord(found);
                DecodeSelectedRecord(TextVocabulary::Report);
                WriteReportLine();
            } else {
                UseReportLineWriter(way - 1);
                WriteRecordLines(&found, 1);
            }
        }
        CloseReport();
        disks.push_back(Disk());
    }
    UseReportLineWriter(-1);
    for (size_t way = 1; way < disks.size(); ++way) EXPECT_EQ(disks[0], disks[way]) << "way " << way;
    EXPECT_NE(std::string::npos,
              disks[0].find("03/10/88[11:59 pm ] - 03/11/88[12:01 am ] I = 1200 <NO > ODD CODE"));
}

// ---- The 128-byte buffer ----

TEST_F(ReportTest, DataReachTheDiskInBlocksOf128AndTheRestAtTheClose)
{
    // Header 140 bytes, each line 69: the first block fills during the
    // header's last line, the second during the second record line. A pipe
    // or a device gets each block as it fills; a regular file gets them all
    // at the close, the same bytes in one write.
    struct Case {
        bool                regular;
        std::vector<size_t> disk_after;
        std::vector<size_t> writes;
    };
    const Case kCases[] = {
        { false, { 128, 128, 256, 256, 347 }, { 128, 128, 91 } },
        { true, { 0, 0, 0, 0, 347 }, { 347 } },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.regular ? "regular file" : "pipe");
        ResetReport();
        FakeFiles.NotRegular = !c.regular;
        FakeFiles.WriteCounts.clear();
        std::vector<size_t> disk_after;
        StartReport();
        disk_after.push_back(Disk().size());
        for (int i = 0; i < 3; ++i) {
            WriteRecord(kJohnFirst, kJohnSecond);
            disk_after.push_back(Disk().size());
        }
        CloseReport();
        disk_after.push_back(Disk().size());
        EXPECT_EQ(c.disk_after, disk_after);
        EXPECT_EQ(c.writes, FakeFiles.WriteCounts);
        EXPECT_EQ(Header("03/01/88", "04/01/88", "*") + Lines({ kJohnLine, kJohnLine, kJohnLine }), Disk());
    }
}

TEST_F(ReportTest, FullBlocksAreWrittenInBatchesAndTheRestAtTheClose)
{
    // The batch goes out whole during the line that fills it; 52 lines more
    // leave full blocks held, which go out before the end, and a shorter
    // block for the close.
    constexpr size_t kLines = kLineThatFillsTheBatch + 52;
    constexpr size_t kSize = 140 + kLines * kJohnLineBytes;
    constexpr size_t kFull = kSize / 128 * 128;
    static_assert(kFull > kReportBatchBytes && kSize > kFull,
                  "blocks held after the batch, and a shorter one");
    StartReport();
    std::vector<size_t> disk_after;
    for (size_t i = 1; i <= kLines; ++i) {
        WriteRecord(kJohnFirst, kJohnSecond);
        if (i == kLineThatFillsTheBatch - 1 || i == kLineThatFillsTheBatch)
            disk_after.push_back(Disk().size());
    }
    WriteFullReportBlocks();
    disk_after.push_back(Disk().size());
    CloseReport();
    disk_after.push_back(Disk().size());
    EXPECT_EQ((std::vector<size_t> { 0, kReportBatchBytes, kFull, kSize }), disk_after);
    EXPECT_EQ((std::vector<size_t> { kReportBatchBytes, kFull - kReportBatchBytes, kSize - kFull }),
              FakeFiles.WriteCounts);
    std::string lines;
    for (size_t i = 0; i < kLines; ++i) lines += std::string(kJohnLine) + "\r\n";
    EXPECT_EQ(Header("03/01/88", "04/01/88", "*") + lines, Disk());
}

// ---- A report on a terminal ----

// What a terminal must be sent for a report: each byte as its glyph, only the
// report's own line ends as CR LF.
std::string AsGlyphs(const std::string& report)
{
    std::string shown;
    for (size_t i = 0; i < report.size(); ++i) {
        if (report.compare(i, 2, "\r\n") == 0) {
            shown += "\r\n";
            ++i;
            continue;
        }
        char utf8[3];
        shown.append(utf8, AppendGlyphUtf8(static_cast<uint8_t>(report[i]), utf8));
    }
    return shown;
}

TEST_F(ReportTest, ReportOnATerminalGoesOutAsGlyphsAndAFileKeepsTheLogsBytes)
{
    // Names of 23, 23 and 22 bytes put the last line's CR at the end of the
    // third block and its LF at the start of the rest written at the close.
    const char* const kFirsts[] = {
        "Y 880307 2105 24 - \x1b]2;PWNED\a\x1b[2J LF\nX \x9a\xc9!",
        "Y 880307 2105 24 - BS\b\b NUL\x01 DEL\x7f 12345678",
        "Y 880307 2105 24 - \x1b[1;1HCLEARED 12345678",
    };
    for (bool terminal : { false, true }) {
        SCOPED_TRACE(terminal ? "terminal" : "file");
        ResetReport();
        FakeFiles.TerminalFile = terminal ? "MARCH.TXT" : "";
        StartReport();
        std::string plain = Header("03/01/88", "04/01/88", "*");
        for (const char* first : kFirsts) {
            WriteRecord(first, kJohnSecond);
            plain += "03/07/88[ 9:05 pm ] - 03/07/88[ 9:40 pm ] V = 2400 <YES> " + std::string(first + 19) +
                     "\r\n";
        }
        CloseReport();
        ASSERT_EQ(385u, plain.size());
        EXPECT_EQ(terminal ? AsGlyphs(plain) : plain, Disk());
        EXPECT_EQ(std::string::npos, AsGlyphs(plain).find_first_of("\x1b\a\b\x01\x7f"));
    }
}

// Where the locale takes no UTF-8 the terminal may be an 8-bit one: each
// glyph goes out as its ASCII look-alike, no byte above 127; a file still
// keeps the log's bytes.
TEST_F(ReportTest, ReportOnATerminalOfAnEightBitLocaleIsAscii)
{
    const char*       saved = std::getenv("LC_ALL");
    const std::string kept = saved != nullptr ? saved : "";
    setenv("LC_ALL", "C", 1);
    const char* const kFirst = "Y 880307 2105 24 - \x1b]2;\a\x1b[2J LF\nX \x9a\xc9\x9b!";
    for (bool terminal : { false, true }) {
        SCOPED_TRACE(terminal ? "terminal" : "file");
        ResetReport();
        FakeFiles.TerminalFile = terminal ? "MARCH.TXT" : "";
        StartReport();
        WriteRecord(kFirst, kJohnSecond);
        CloseReport();
        std::string line = "03/07/88[ 9:05 pm ] - 03/07/88[ 9:40 pm ] V = 2400 <YES> ";
        line += terminal ? "<]2;o<[2J LF#X U+c!" : kFirst + 19;
        EXPECT_EQ(Header("03/01/88", "04/01/88", "*") + line + "\r\n", Disk());
    }
    if (saved != nullptr) setenv("LC_ALL", kept.c_str(), 1);
    else unsetenv("LC_ALL");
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
        CommandLineInUtf8 = c.utf8;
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

using ReportDeathTest = ReportTest;

// The run-time error report goes to stdout; the death test reads stderr.
void ReportOnStderr() { dup2(STDERR_FILENO, STDOUT_FILENO); }

// The run-time error report's line, as a pattern for the end of the output.
std::string ReportLine(int code, const char* place)
{
    char line[40];
    std::snprintf(line, sizeof line, "Runtime error %03d at %s\\.\n$", code, place);
    return line;
}

// The same as the whole of the output.
std::string OnlyReportLine(int code, const char* place)
{
    std::string pattern = ReportLine(code, place);
    pattern.insert(pattern.begin(), '^');
    return pattern;
}

TEST_F(ReportDeathTest, FailedWriteEndsTheRunAtTheStatementThatFilledTheBuffer)
{
    // Header, three record lines and the close, as in the test of the blocks,
    // on a pipe: write 1 comes in the header, write 2 in the second line,
    // write 3 at the close. (On a regular file the outcome is the same; the
    // test of the blocks against a 128-byte writer shows that.)
    FakeFiles.NotRegular = true;
    struct Case {
        int         write;
        int         error;
        size_t      puts;
        int         code;
        const char* place;
        size_t      disk;
    };
    const Case kCases[] = {
        { 1, ENOSPC, 0, 101, "0200:0020", 0 },   { 1, 0, 100, 101, "0200:0020", 100 },  // short count
        { 1, EIO, 0, 162, "0200:0020", 0 },      { 2, EROFS, 0, 150, "0200:0030", 128 },
        { 2, 0, 5, 101, "0200:0030", 133 },      { 2, ENXIO, 0, 152, "0200:0030", 128 },
        { 3, EIO, 0, 162, "0200:0040", 256 },    { 3, 0, 90, 101, "0200:0040", 346 },
        { 3, ENOSPC, 0, 101, "0200:0040", 256 }, { 3, EROFS, 0, 150, "0200:0040", 256 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "write " << c.write << " errno " << c.error << " puts " << c.puts);
        FakeFiles.FailFrom = c.write;
        FakeFiles.FailError = c.error;
        FakeFiles.FailPuts = c.puts;
        // One failing write and nothing after it: the buffered rest is dropped.
        const std::string output = "^disk holds " + std::to_string(c.disk) + "\n" +
                                   ReportLine(c.code, c.place);
        EXPECT_EXIT(
            {
                ReportOnStderr();
                StartReport();
                for (int i = 0; i < 3; ++i) WriteRecord(kJohnFirst, kJohnSecond);
                CloseReport();
            },
            testing::ExitedWithCode(c.code), output);
    }
}

TEST_F(ReportDeathTest, CtrlBreakWritesTheHeldFullBlocksBeforeItEndsTheRun)
{
    // Header and three lines: two full blocks held, the second filled during
    // the second line. The break's end writes them first; the disk takes 130
    // bytes, so the run ends with that write's error, not with 255.
    FakeFiles.FailFrom = 1;
    FakeFiles.FailError = ENOSPC;
    FakeFiles.FailPuts = 130;
    EXPECT_EXIT(
        {
            ReportOnStderr();
            StartReport();
            for (int i = 0; i < 3; ++i) WriteRecord(kJohnFirst, kJohnSecond);
            BreakRequested = 1;
            PutChar('x');
        },
        testing::ExitedWithCode(101), "^disk holds 130\n" + ReportLine(101, "0200:0030"));
}

// A second Ctrl-C stops the write of a batch before it starts: the run ends
// as if it came just before the batch's last block, so the blocks before that
// one still reach the disk.
int (*FakeWrite)(int, const char*, size_t, size_t*) = nullptr;
int BreakFirstWrite(int handle, const char* bytes, size_t count, size_t* written)
{
    static bool broken = false;
    if (!broken) {
        broken = true;
        *written = 0;
        return kFileBreak;
    }
    int err = FakeWrite(handle, bytes, count, written);
    std::fprintf(stderr, "disk holds %zu\n", FakeFiles.Disk[FakeFileName(handle)].size());
    return err;
}

TEST_F(ReportDeathTest, BreakThatStopsABatchKeepsTheBlocksBeforeItsLast)
{
    FakeWrite = Files.Write;
    Files.Write = BreakFirstWrite;
    EXPECT_EXIT(
        {
            ReportOnStderr();
            StartReport();
            for (size_t i = 0; i < kLineThatFillsTheBatch; ++i) WriteRecord(kJohnFirst, kJohnSecond);
        },
        testing::ExitedWithCode(255), "^disk holds " + std::to_string(kReportBatchBytes - 128) + "\n$");
}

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

}  // namespace
