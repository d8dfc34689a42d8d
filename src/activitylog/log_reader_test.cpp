// Tests of reading the activity log: line ends, Ctrl-Z, kept lengths, buffering, failures.
#include "activitylog/record_lines.h"

#include <cerrno>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "activitylog/log_blocks.h"
#include "common/files.h"
#include "fakes/fake_files.h"
#include "fakes/record_loop_by_lines.h"

namespace {

// The platform's own numbers for a refused read and a failing device.
#ifdef _WIN32
constexpr int kAccessDenied = 5;    // ERROR_ACCESS_DENIED
constexpr int kDeviceFailure = 31;  // ERROR_GEN_FAILURE
#else
constexpr int kAccessDenied = EACCES;
constexpr int kDeviceFailure = EIO;
#endif

// ---- In-memory files ----

std::string FoundText(const KeptLineAt& line) { return std::string(line.Bytes, line.Length); }

size_t SmallestReadCapacity()
{
    const std::vector<size_t>& asked = FakeFiles.ReadCapacities;
    return asked.empty() ? 0 : *std::min_element(asked.begin(), asked.end());
}

// Chunkings that put a read boundary at every position of a short log.
const std::vector<std::vector<size_t>> kChunkings = {
    { 0 }, { 1 }, { 2 }, { 3, 5, 7 }, { 80, 1, 79, 2 },
};

std::string Chunking(const std::vector<size_t>& sizes)
{
    std::string s = "chunks";
    for (size_t n : sizes) {
        s += ' ';
        s += std::to_string(n);
    }
    return s;
}

class LogReaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        ResetActivityLog();
        UseFakeFiles();
    }
    void TearDown() override
    {
        ResetActivityLog();
        UseSystemFiles();
    }

    void OpenLog(const std::string& content, const std::vector<size_t>& chunks = { 0 })
    {
        ResetActivityLog();
        UseFakeFiles();
        FakeFiles.Disk["ACTIVITY.LOG"] = content;
        FakeFiles.ReadChunks = chunks;
        OpenActivityLog();
    }

    // Runs ops ('L' ReadLogLine, 'S' ReadSecondLine) and gives the lines read.
    static std::vector<std::string> Run(const char* ops)
    {
        std::vector<std::string> lines;
        for (const char* op = ops; *op; ++op)
            lines.push_back(AsString(*op == 'S' ? ReadSecondLine() : ReadLogLine()));
        return lines;
    }

    // Reads lines the way the record loop does, until the end of the log.
    static std::vector<std::string> ReadAll()
    {
        std::vector<std::string> lines;
        while (!AtEndOfLog() && lines.size() < 1000) lines.push_back(AsString(ReadLogLine()));
        return lines;
    }
};

using LogReaderDeathTest = LogReaderTest;

using Lines = std::vector<std::string>;

// ---- Line ends and the end of the log ----

TEST_F(LogReaderTest, LinesEndAtCarriageReturns)
{
    const std::string x80(80, 'x');
    struct Case {
        std::string content;
        Lines       lines;
    };
    const Case cases[] = {
        { "", {} },
        { "\r\n", { "" } },
        { "A\r\nB\r\n", { "A", "B" } },
        { "A\rB\r", { "A", "B" } },  // CR alone ends a line
        { "A\r\nB", { "A", "B" } },  // last line without a line end
        { "A\r\rB\r\n", { "A", "", "B" } },
        { "A\nB\n", { "A\nB\n" } },  // LF alone is an ordinary character
        { "\nA\r\n", { "\nA" } },
        { "A\r\n\nB\r\n", { "A", "\nB" } },  // only one LF belongs to the line end
        { "A\n\r\nB", { "A\n", "B" } },
        { "A\r\n\r\n\r\nB", { "A", "", "", "B" } },
        { "\x1A", {} },  // Ctrl-Z at the start
        { "\x1A"
          "A\r\n",
          {} },
        { "A\r\n\x1A"
          "B\r\n",
          { "A" } },
        { "AB\x1A"
          "CD\r\nEF",
          { "AB" } },  // Ctrl-Z in mid-line
        { "A\r\x1A\n", { "A" } },
        { std::string("A\0B\r\n", 5), { std::string("A\0B", 3) } },  // NUL is ordinary too
        { x80 + "\r\n" + "B", { x80, "B" } },
        { x80 + "Z\r\nB", { x80, "B" } },  // the 81st character is dropped
        { std::string(500, 'y') + "\r\nN 1", { std::string(80, 'y'), "N 1" } },
        { x80 + "\x1A"
                "B",
          { x80 } },
        { x80 + "tail\x1A"
                "B",
          { x80 } },  // Ctrl-Z in an unkept tail
    };
    for (const Case& c : cases) {
        for (const auto& chunks : kChunkings) {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(c.content) << ", " << Chunking(chunks));
            OpenLog(c.content, chunks);
            EXPECT_EQ(c.lines, ReadAll());
            EXPECT_TRUE(AtEndOfLog());
            EXPECT_EQ("", AsString(ReadLogLine())) << "reading on at the end";
            EXPECT_TRUE(AtEndOfLog());
        }
    }
}

TEST_F(LogReaderTest, NothingAfterCtrlZIsRead)
{
    OpenLog("A\r\n\x1A" + std::string(1000, 'B'), { 1 });
    EXPECT_EQ(Lines { "A" }, ReadAll());
    ReadLogLine();
    ReadSecondLine();
    EXPECT_TRUE(AtEndOfLog());
    EXPECT_EQ(4u, FakeFiles.BytesRead);
    // The Ctrl-Z is found wherever it lies in the 64 bytes a map takes at
    // once, by every way of mapping, and a line without it reads on.
    for (int mapper = 0; mapper < BlockMappers().Count; ++mapper) {
        UseBlockMapper(mapper);
        for (size_t at : { 0, 1, 62, 63, 64, 65, 127, 200 }) {
            SCOPED_TRACE(testing::Message() << "Ctrl-Z at " << at << ", mapper " << mapper);
            const std::string kept(at < 80 ? at : 80, 'A');  // a line keeps 80 bytes
            OpenLog(std::string(at, 'A') + "\x1A" + std::string(100, 'B') + "\r\nC", { 0 });
            EXPECT_EQ(at == 0 ? Lines {} : Lines { kept }, ReadAll());
            OpenLog("C", { 0 });  // the Ctrl-Z behind it is no longer the log's
            EXPECT_EQ(Lines { "C" }, ReadAll());
            OpenLog(std::string(at, 'A') + "\r\nC", { 0 });
            EXPECT_EQ((Lines { kept, "C" }), ReadAll());
        }
    }
    UseBlockMapper(-1);
}

// ---- Second lines ----

TEST_F(LogReaderTest, SecondLineLeavesItsLineEndUnread)
{
    const std::string x80(80, 'x');
    struct Case {
        std::string content;
        const char* ops;
        Lines       lines;
    };
    const Case cases[] = {
        { "Y 1\r\n  880315 2140\r\nN 2\r\n", "LSLL", { "Y 1", "  880315 2140", "", "N 2" } },
        { "Y 1\r  880315 2140\rN 2", "LSLL", { "Y 1", "  880315 2140", "", "N 2" } },
        { "Y 1\r\n\r\nN 2\r\n", "LSLL", { "Y 1", "", "", "N 2" } },
        { "Y 1\r\n" + x80 + "\r\nN 2", "LSLL", { "Y 1", x80, "", "N 2" } },
        // From the 81st character on, a long second line is read as a line of its own.
        { "Y 1\r\n" + x80 + "Y 880315 2105\r\nN 2", "LSLL", { "Y 1", x80, "Y 880315 2105", "N 2" } },
        { "Y 1\r\n" + x80 + x80 + "abc\r\nN", "LSLL", { "Y 1", x80, x80, "N" } },
        // A record line at the very end has an empty second line.
        { "Y 1", "LS", { "Y 1", "" } },
        { "Y 1\r\n", "LS", { "Y 1", "" } },
        { "Y 1\r\n\x1A  880315 2140\r\n", "LS", { "Y 1", "" } },
        { "Y 1\r\n  88\x1A"
          "0315\r\n",
          "LSL",
          { "Y 1", "  88", "" } },
        // Lines ended by LF alone are one line: one record, empty second line.
        { "Y 1\n  880315 2140\nN 2\n", "LS", { "Y 1\n  880315 2140\nN 2\n", "" } },
    };
    for (const Case& c : cases) {
        for (const auto& chunks : kChunkings) {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(c.content) << ", " << Chunking(chunks));
            OpenLog(c.content, chunks);
            EXPECT_EQ(c.lines, Run(c.ops));
            EXPECT_TRUE(AtEndOfLog());
        }
    }
}

// ---- Records ----

// A record's two lines as the record loop keeps them.
using RecordLines = std::vector<std::pair<std::string, std::string>>;

RecordLines RecordsLineByLine()
{
    RecordLines records;
    KeptLine    first, second;
    while (NextRecordLineByLine(first, second)) records.emplace_back(AsString(first), AsString(second));
    return records;
}

RecordLines RecordsAtOnce()
{
    RecordLines records;
    // Every record, whatever its date and name.
    Selection.FromOrder = 0;
    Selection.ToOrder = ~uint64_t { 0 };
    BoundedText<23> anyone;
    Store(anyone, "*");
    Selection.UserName = MakeNamePattern(anyone);
    while (ReadNextSelectedRecord())
        records.emplace_back(FoundText(StoppedRecord.First), FoundText(StoppedRecord.Second));
    return records;
}

// A log of many records and other lines, long enough to cross several blocks,
// with every kind of record line end and record lines at every offset.
std::string MixedLog(size_t bytes, unsigned random_start)
{
    const char* const pieces[] = {
        "Y 880315 2105 24 - JOHN SMITH\r\n  880315 2140\r\n",
        "N 880316 0930  L * NEW CALLER\r\n  880316 0945\r\n  Read 4 messages\r\n",
        "  Downloaded GAMES.ARC\r\n",
        "Y 880317 1200 96 + A NAME LONG ENOUGH TO PUT THE SECOND CR PAST 64 BYTES\r\n  880317 1230\r\n",
        "N 880318 0000 03 - B\r  880318 0001\r",  // CR alone
        "Y 880319 2359 12 - C\r\nN second line that starts like a record\r\n",
        "Y 880320 0100 24 - D\r\n\r\n",                 // empty second line
        "Y 880321 0100 24 - E\r\n\n  880321 0200\r\n",  // only one LF belongs to the line end
        "N 88\r\n",                                     // short record line
        "\r\n\r\r\n",
        "y 880322 lower case: no record\r\n",
        "  Uploaded QMODEM.ZIP - the latest version, with docs, sources and a sample configuration\r\n",
        "N 880318 1000 24 ? JOHN SMITH\r\n  880318 1100\r\n",  // an unknown kind: the one before stays
        "Y 880316 0800 24 x JOHN SMITX\r\n  880316 0900\r\n",  // as long as JOHN SMITH, one byte apart
    };
    const std::string x80(80, 'x');
    std::string       log;
    unsigned          random = random_start;
    while (log.size() < bytes) {
        random = random * 1103515245u + 12345u;
        unsigned pick = (random >> 16) % 16;
        if (pick < 14) log += pieces[pick];
        else if (pick == 14)
            log += "Y 880323 0300 24 - F\r\n" + x80 + "Y 880323 0400 24 - G\r\n  880323 0500\r\n";
        else log += std::string((random >> 8) % 7, 'z');  // shifts everything after it
    }
    return log;
}

TEST_F(LogReaderTest, RecordsReadAtOnceAreTheRecordsReadLineByLine)
{
    const std::string        x80(80, 'x');
    std::vector<std::string> contents = {
        "",
        "Y 880315 2105 24 - JOHN SMITH",  // no line end, no second line
        "Y 880315 2105 24 - JOHN SMITH\r\n  880315 2140",
        "Y 1\r\nY 2\r\nY 3\r\n",             // a second line starting like a record
        "Y 1\r\n" + x80 + "Y 2\r\n  3\r\n",  // a long second line's rest starts one
        "Y 1\r\n" + x80 + x80 + "N 2\r\n",
        "\nY 1\r\n  2\r\n",  // LF alone is no line end
        "Y 1\n  2\nN 3\n",
        "Y 1\r\n  2\r\n\x1A"
        "N 3\r\n  4\r\n",  // nothing after a Ctrl-Z
        "Y 1\r\n\x1A  2\r\n",
        "  a\r\x1A\nY 1\r\n",
        "\r\nY 1\r\n\r\nN 2\r\r\nY 3",
    };
    for (unsigned start : { 1u, 2u, 3u }) contents.push_back(MixedLog(3 << 16, start));
    for (int mapper = 0; mapper < BlockMappers().Count; ++mapper) {
        UseBlockMapper(mapper);
        for (const std::string& content : contents) {
            for (const auto& chunks : kChunkings) {
                SCOPED_TRACE(testing::Message()
                             << testing::PrintToString(content.substr(0, 60)) << " (" << content.size()
                             << " bytes), " << Chunking(chunks) << ", mapper " << mapper);
                OpenLog(content, chunks);
                RecordLines expected = RecordsLineByLine();
                OpenLog(content, chunks);
                EXPECT_EQ(expected, RecordsAtOnce());
                EXPECT_TRUE(AtEndOfLog());
            }
        }
    }
    UseBlockMapper(-1);
}

// The record loop read plainly: every record start's two lines, the date key
// compared as text, every record in the window decoded, the name test on it;
// for each selected record, its lines and the kind text.
struct Selection {
    const char* from;
    const char* to;
    const char* user;
};

struct SelectionTexts {
    BoundedText<12> from, to;
    BoundedText<23> user;
};

SelectionTexts TextsOf(const Selection& s)
{
    SelectionTexts t;
    Store(t.from, s.from);
    Store(t.to, s.to);
    Store(t.user, s.user);
    return t;
}

RecordLines SelectedLineByLine(const Selection& s)
{
    const SelectionTexts t = TextsOf(s);
    RecordLines          selected;
    KeptLine             first, second;
    while (NextRecordLineByLine(first, second)) {
        BoundedText<6> key = RecordDateKey(first);
        if (Compare(key, t.from) < 0 || Compare(key, t.to) >= 0) continue;
        DecodeRecord(first, second, TextVocabulary::Screen);
        if (NameSelected(t.user))
            selected.emplace_back(AsString(first) + "|" + AsString(second), AsString(Texts.KindText));
    }
    return selected;
}

// One record at a time (at_once 0), as the screen takes them, or at_once at
// a time, as the report does.
RecordLines SelectedAtOnce(const Selection& s, size_t at_once = 0)
{
    const SelectionTexts t = TextsOf(s);
    SelectRecords(t.from, t.to, t.user);
    RecordLines selected;
    auto        keep = [&selected] {
        DecodeSelectedRecord(TextVocabulary::Screen);
        selected.emplace_back(FoundText(StoppedRecord.First) + "|" + FoundText(StoppedRecord.Second),
                                     AsString(Texts.KindText));
    };
    if (at_once == 0) {
        while (ReadNextSelectedRecord()) keep();
        return selected;
    }
    std::vector<SelectedLines> found(at_once);
    while (size_t count = ReadSelectedRecords(found.data(), at_once)) {
        for (size_t i = 0; i < count; ++i) {
            StopAtRecord(found[i]);
            keep();
        }
    }
    return selected;
}

TEST_F(LogReaderTest, RecordsSelectedInTheBlockAreThoseTheLoopSelectsLineByLine)
{
    const Selection selections[] = {
        { "000000", "999999", "*" },
        { "880316", "880319", "*" },           // both ends inside the log's dates
        { "000000", "999999", "JOHN SMITH" },  // an unknown kind after a passed record
        { "880317", "999999", "B" },
        { "000000", "999999", "A NAME LONG ENOUGH TO P" },  // cut to 23 on the line
        { "000000", "999999", "ALEXANDRA CONSTANTINOPO" },  // the 23rd character tells them apart
        { "000000", "999999", "" },                         // the short record lines, with no name
        { "880320", "880316", "*" },                        // an empty window
    };
    std::vector<std::string> contents = {
        "",
        "Y 880317 1200 24 + X\r\n  1\r\nY 880318 1200 24 ? JOHN SMITH\r\n  2\r\n",
        "Y 880317 1200 24 + X\r\n  1\r\nY 880318 1200 24 ? JOHN SMITH",  // at the end, no line end
        // Names of 23 (or cut to 23) that differ in their 23rd character only.
        "Y 880317 1200 24 - ALEXANDRA CONSTANTINOPX\r\n  1\r\nY 880317 1200 24 + ALEXANDRA CONSTANTINOPO\r\n "
        " "
        "2\r\nY 880317 1200 24 * ALEXANDRA CONSTANTINOPOLOUS\r\n  3\r\n",
    };
    for (unsigned start : { 4u, 5u }) contents.push_back(MixedLog(3 << 16, start));
    for (const Selection& selection : selections) {
        for (const std::string& content : contents) {
            for (const auto& chunks : kChunkings) {
                SCOPED_TRACE(testing::Message()
                             << selection.from << "-" << selection.to << " \"" << selection.user << "\", "
                             << content.size() << " bytes, " << Chunking(chunks));
                OpenLog(content, chunks);
                RecordLines expected = SelectedLineByLine(selection);
                // Many at a time, the kind codes of passed records carry over
                // across the calls too.
                for (size_t at_once : { 0, 3, 128 }) {
                    SCOPED_TRACE(testing::Message() << at_once << " at once");
                    OpenLog(content, chunks);
                    EXPECT_EQ(expected, SelectedAtOnce(selection, at_once));
                    EXPECT_TRUE(AtEndOfLog());
                }
            }
        }
    }
}

// The name test reaches the name's last column, 42: names of 23 that differ
// there are told apart, and a longer name counts as its first 23.
TEST_F(LogReaderTest, NameTestComparesTheTwentyThirdCharacter)
{
    const std::string log = "Y 880317 1200 24 - ALEXANDRA CONSTANTINOPX\r\n  880317 1300\r\n"
                            "Y 880318 1200 24 + ALEXANDRA CONSTANTINOPO\r\n  880318 1300\r\n"
                            "Y 880319 1200 24 * ALEXANDRA CONSTANTINOPOLOUS\r\n  880319 1300\r\n";
    for (size_t at_once : { 0, 128 }) {
        SCOPED_TRACE(testing::Message() << at_once << " at once");
        OpenLog(log);
        RecordLines selected = SelectedAtOnce({ "000000", "999999", "ALEXANDRA CONSTANTINOPO" }, at_once);
        ASSERT_EQ(2u, selected.size());
        EXPECT_EQ("INVISIBLE LOGIN ", selected[0].second);
        EXPECT_EQ("*NEW USER LOGIN*", selected[1].second);
    }
}

// ---- Buffering ----

TEST_F(LogReaderTest, LinesLongerThanTheBufferAreSkippedWithoutLosingTheNext)
{
    const std::string long_line(300'000, 'z');
    for (const auto& chunks : { std::vector<size_t> { 0 }, std::vector<size_t> { 4093 } }) {
        SCOPED_TRACE(Chunking(chunks));
        OpenLog("Y 1\r\n" + long_line + "\r\n" + long_line + "\r\nN 2\r\n" + long_line, chunks);
        const std::string z80(80, 'z');
        // The second line's rest (characters 81 on) comes back as a line of its own.
        EXPECT_EQ((Lines { "Y 1", z80, z80, z80, "N 2", z80 }), Run("LSLLLL"));
        EXPECT_TRUE(AtEndOfLog());
    }
}

TEST_F(LogReaderTest, ReadsInLargeBlocksNotPerLine)
{
    std::string content;
    for (int i = 0; i < 20'000; ++i) content += "Y 880315 2105 24 - JOHN SMITH\r\n  880315 2140\r\n";
    OpenLog(content);
    size_t lines = 0;
    while (!AtEndOfLog()) {
        ReadLogLine();
        ++lines;
    }
    EXPECT_EQ(40'000u, lines);
    EXPECT_GE(SmallestReadCapacity(), 16u * 1024);
    EXPECT_LE(FakeFiles.ReadCapacities.size(), content.size() / SmallestReadCapacity() + 2);
}

// ---- Opening and closing ----

TEST_F(LogReaderTest, CloseReportsNoFailure)
{
    OpenLog("A\r\n");
    FakeFiles.CloseError = EIO;
    CloseActivityLog();
    EXPECT_EQ(1u, FakeFiles.Closed.size());
    CloseActivityLog();  // already closed: nothing more happens
    EXPECT_EQ(1u, FakeFiles.Closed.size());
}

TEST_F(LogReaderDeathTest, MissingLogEndsWithError2)
{
    EXPECT_EXIT(OpenActivityLog(), testing::ExitedWithCode(2), "");
}

TEST_F(LogReaderDeathTest, FailedReadEndsWithItsErrorNumber)
{
    struct Case {
        int error;
        int code;
    };
    const Case cases[] = { { kAccessDenied, 5 }, { kDeviceFailure, 162 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        OpenLog("A\r\nB\r\n");
        FakeFiles.ReadError = c.error;
        EXPECT_EXIT(AtEndOfLog(), testing::ExitedWithCode(c.code), "");
    }
}

TEST_F(LogReaderDeathTest, ReadFailingAfterTheFirstBlockEndsTheRun)
{
    OpenLog("A\r\nB\r\n", { 3 });
    EXPECT_EQ("A", AsString(ReadLogLine()));
    FakeFiles.ReadError = kDeviceFailure;
    EXPECT_EXIT(ReadLogLine(), testing::ExitedWithCode(162), "");
}

}  // namespace
