// Tests of reading the activity log: line ends, Ctrl-Z, kept lengths, buffering, failures.
#include "activitylog/activity_log.h"

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/files.h"

namespace {

// ---- In-memory files ----

constexpr int kLogHandle = 7;

std::map<std::string, std::string> FakeDisk;
std::string Served;                 // what the open log serves
size_t ServedPos = 0;
std::vector<size_t> ChunkSizes;     // served in turn; 0 means as much as asked for
size_t NextChunk = 0;
int ReadCalls = 0;
size_t SmallestCapacity = 0;
int ReadError = 0;                  // returned by every read when not 0
int CloseCalls = 0;
int CloseError = 0;

int FakeOpenRead(const char* name, int* handle)
{
    auto it = FakeDisk.find(name);
    if (it == FakeDisk.end()) return ENOENT;
    Served = it->second;
    ServedPos = 0;
    *handle = kLogHandle;
    return 0;
}

int FakeRead(int handle, char* buffer, size_t capacity, size_t* got)
{
    EXPECT_EQ(kLogHandle, handle);
    ++ReadCalls;
    if (SmallestCapacity == 0 || capacity < SmallestCapacity) SmallestCapacity = capacity;
    if (ReadError != 0) return ReadError;
    size_t n = ChunkSizes.empty() ? 0 : ChunkSizes[NextChunk++ % ChunkSizes.size()];
    if (n == 0 || n > capacity) n = capacity;
    if (n > Served.size() - ServedPos) n = Served.size() - ServedPos;
    Served.copy(buffer, n, ServedPos);
    ServedPos += n;
    *got = n;
    return 0;
}

int FakeClose(int handle)
{
    EXPECT_EQ(kLogHandle, handle);
    ++CloseCalls;
    return CloseError;
}

int FakeCreate(const char*, int*)
{
    ADD_FAILURE() << "a file was created";
    return EACCES;
}

int FakeWrite(int, const char*, size_t, size_t*)
{
    ADD_FAILURE() << "a file was written";
    return EACCES;
}

int FakeIsSameFile(int, const char*, bool* same)
{
    *same = false;
    return 0;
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
        FakeDisk.clear();
        Served.clear();
        ServedPos = 0;
        ChunkSizes.clear();
        NextChunk = 0;
        ReadCalls = 0;
        SmallestCapacity = 0;
        ReadError = 0;
        CloseCalls = 0;
        CloseError = 0;
        Files = { FakeOpenRead, FakeCreate, FakeRead, FakeWrite, FakeClose, FakeIsSameFile };
    }
    void TearDown() override
    {
        ResetActivityLog();
        Files = kUnixFiles;
    }

    void OpenLog(const std::string& content, const std::vector<size_t>& chunks = { 0 })
    {
        ResetActivityLog();
        FakeDisk["ACTIVITY.LOG"] = content;
        ChunkSizes = chunks;
        NextChunk = 0;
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

TEST_F(LogReaderTest, LinesEndAtCarriageReturns) {
    const std::string x80(80, 'x');
    struct Case { std::string content; Lines lines; };
    const Case cases[] = {
        { "", {} },
        { "\r\n", { "" } },
        { "A\r\nB\r\n", { "A", "B" } },
        { "A\rB\r", { "A", "B" } },                         // CR alone ends a line
        { "A\r\nB", { "A", "B" } },                         // last line without a line end
        { "A\r\rB\r\n", { "A", "", "B" } },
        { "A\nB\n", { "A\nB\n" } },                         // LF alone is an ordinary character
        { "\nA\r\n", { "\nA" } },
        { "A\r\n\nB\r\n", { "A", "\nB" } },                 // only one LF belongs to the line end
        { "A\n\r\nB", { "A\n", "B" } },
        { "A\r\n\r\n\r\nB", { "A", "", "", "B" } },
        { "\x1A", {} },                                     // Ctrl-Z at the start
        { "\x1A" "A\r\n", {} },
        { "A\r\n\x1A" "B\r\n", { "A" } },
        { "AB\x1A" "CD\r\nEF", { "AB" } },                  // Ctrl-Z in mid-line
        { "A\r\x1A\n", { "A" } },
        { std::string("A\0B\r\n", 5), { std::string("A\0B", 3) } },  // NUL is ordinary too
        { x80 + "\r\n" + "B", { x80, "B" } },
        { x80 + "Z\r\nB", { x80, "B" } },                   // the 81st character is dropped
        { std::string(500, 'y') + "\r\nN 1", { std::string(80, 'y'), "N 1" } },
        { x80 + "\x1A" "B", { x80 } },
        { x80 + "tail\x1A" "B", { x80 } },                  // Ctrl-Z in an unkept tail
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

TEST_F(LogReaderTest, NothingAfterCtrlZIsRead) {
    OpenLog("A\r\n\x1A" + std::string(1000, 'B'), { 1 });
    EXPECT_EQ(Lines{ "A" }, ReadAll());
    ReadLogLine();
    ReadSecondLine();
    EXPECT_TRUE(AtEndOfLog());
    EXPECT_EQ(4u, ServedPos);
}

// ---- Second lines ----

TEST_F(LogReaderTest, SecondLineLeavesItsLineEndUnread) {
    const std::string x80(80, 'x');
    struct Case { std::string content; const char* ops; Lines lines; };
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
        { "Y 1\r\n  88\x1A" "0315\r\n", "LSL", { "Y 1", "  88", "" } },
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

// ---- Buffering ----

TEST_F(LogReaderTest, LinesLongerThanTheBufferAreSkippedWithoutLosingTheNext) {
    const std::string long_line(300'000, 'z');
    for (const auto& chunks : { std::vector<size_t>{ 0 }, std::vector<size_t>{ 4093 } }) {
        SCOPED_TRACE(Chunking(chunks));
        OpenLog("Y 1\r\n" + long_line + "\r\n" + long_line + "\r\nN 2\r\n" + long_line, chunks);
        const std::string z80(80, 'z');
        // The second line's rest (characters 81 on) comes back as a line of its own.
        EXPECT_EQ((Lines{ "Y 1", z80, z80, z80, "N 2", z80 }), Run("LSLLLL"));
        EXPECT_TRUE(AtEndOfLog());
    }
}

TEST_F(LogReaderTest, ReadsInLargeBlocksNotPerLine) {
    std::string content;
    for (int i = 0; i < 20'000; ++i) content += "Y 880315 2105 24 - JOHN SMITH\r\n  880315 2140\r\n";
    OpenLog(content);
    size_t lines = 0;
    while (!AtEndOfLog()) {
        ReadLogLine();
        ++lines;
    }
    EXPECT_EQ(40'000u, lines);
    EXPECT_GE(SmallestCapacity, 16u * 1024);
    EXPECT_LE(static_cast<size_t>(ReadCalls), content.size() / SmallestCapacity + 2);
}

// ---- Opening and closing ----

TEST_F(LogReaderTest, CloseReportsNoFailure) {
    OpenLog("A\r\n");
    CloseError = EIO;
    CloseActivityLog();
    EXPECT_EQ(1, CloseCalls);
    CloseActivityLog();  // already closed: nothing more happens
    EXPECT_EQ(1, CloseCalls);
}

TEST_F(LogReaderDeathTest, MissingLogEndsWithError2) {
    EXPECT_EXIT(OpenActivityLog(), testing::ExitedWithCode(2), "");
}

TEST_F(LogReaderDeathTest, FailedReadEndsWithItsErrorNumber) {
    struct Case { int unix_error; int code; };
    const Case cases[] = { { EACCES, 5 }, { EIO, 162 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        OpenLog("A\r\nB\r\n");
        ReadError = c.unix_error;
        EXPECT_EXIT(AtEndOfLog(), testing::ExitedWithCode(c.code), "");
    }
}

TEST_F(LogReaderDeathTest, ReadFailingAfterTheFirstBlockEndsTheRun) {
    OpenLog("A\r\nB\r\n", { 3 });
    EXPECT_EQ("A", AsString(ReadLogLine()));
    ReadError = EIO;
    EXPECT_EXIT(ReadLogLine(), testing::ExitedWithCode(162), "");
}

}  // namespace
