// Tests of the report file: the 128-byte blocks and the batches, a report on
// a terminal, and failed writes and breaks, each ending the run at the
// statement during which its block filled.
#include "report/report_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "console/cp437.h"
#include "console/device.h"
#include "fakes/whole_run.h"
#include <gtest/gtest.h>

#include "fakes/report_fixture.h"

namespace {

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

// Lines that fill a block exactly: under the 140-byte header, names of 23,
// 23 and 21 bytes make lines of 82, 82 and 80, and the third line's LF is
// the 384th byte. That block is due during the third line, whichever way the
// line was put together: a failed write of it ends the run there, and a
// Ctrl-C after the line finds it held with the two before it.
int (*RealWrite)(int, const char*, size_t, size_t*) = nullptr;
int SayWhatEachWriteLeaves(int handle, const char* bytes, size_t count, size_t* written)
{
    int err = RealWrite(handle, bytes, count, written);
    std::fprintf(stderr, "disk holds %zu\n", FakeFiles.Disk[FakeFileName(handle)].size());
    return err;
}

TEST_F(ReportDeathTest, ALineThatFillsABlockExactlyMakesItDueAtOnce)
{
    const char* const kFirsts[] = {
        "Y 880307 2105 24 - ALEXANDRA CONSTANTINOPO",
        "Y 880308 2105 24 - ALEXANDRA CONSTANTINOPO",
        "Y 880309 2105 24 - JOHN JACOB JINGLEHEIM",
    };
    std::string log;
    for (const char* first : kFirsts) log += std::string(first) + "\r\n" + kJohnSecond + "\r\n";
    enum class Route { Decoded, StraightFromTheLog };
    enum class Ending { ThirdWriteFails, CtrlC };
    struct Case {
        Route       route;
        Ending      ending;
        int         code;
        std::string output;
    };
    const Case kCases[] = {
        { Route::Decoded, Ending::ThirdWriteFails, 162, "disk holds 256\n" + ReportLine(162, "0200:0030") },
        { Route::StraightFromTheLog, Ending::ThirdWriteFails, 162,
          "disk holds 256\n" + ReportLine(162, "0200:0030") },
        { Route::Decoded, Ending::CtrlC, 255, "^disk holds 384\n$" },
        { Route::StraightFromTheLog, Ending::CtrlC, 255, "^disk holds 384\n$" },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << (c.route == Route::Decoded ? "decoded" : "straight from the log")
                                        << (c.ending == Ending::CtrlC ? ", Ctrl-C" : ", third write fails"));
        ResetActivityLog();
        FakeFiles.Disk[kLogName] = log;
        OpenActivityLog();
        // A pipe gets each block as it fills; a regular file holds them.
        FakeFiles.NotRegular = c.ending == Ending::ThirdWriteFails;
        FakeFiles.FailFrom = c.ending == Ending::ThirdWriteFails ? 3 : 0;
        FakeFiles.FailError = EIO;
        RealWrite = Files.Write;
        if (c.ending == Ending::CtrlC) Files.Write = SayWhatEachWriteLeaves;
        EXPECT_EXIT(
            {
                ReportOnStderr();
                StartReport();
                if (c.route == Route::Decoded)
                    for (const char* first : kFirsts) WriteRecord(first, kJohnSecond);
                else RunRecordLoop();
                if (c.ending == Ending::CtrlC) {
                    BreakRequested = 1;
                    PutChar('x');
                }
                CloseReport();
            },
            testing::ExitedWithCode(c.code), c.output);
        Files.Write = RealWrite;
    }
}

}  // namespace
