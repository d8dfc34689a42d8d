// The report's blocks against a plain 128-byte writer: for random logs and
// command lines, a disk that fills or fails at every position near a block or
// batch edge, and every way a run ends, both leave the same file, the same
// error number and the same place.
//
// ---- Disk and log ---- ---- Runs ---- ---- Tests ----
#include "report/report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "activitylog/activity_log.h"
#include "common/files.h"
#include "console/console.h"
#include "console/device.h"
#include "fakes/block_writer.h"
#include "fakes/fake_terminal.h"
#include "platform/unix/terminal.h"
#include "fakes/whole_run.h"
#include "common/run_end.h"
#include "settings/search_settings.h"

namespace {

// ---- Disk and log ----

constexpr int kLogHandle = 3;
constexpr int kReportHandle = 4;

// The forked run's report, where the test can still read it after the run.
struct SharedDisk {
    size_t Size;
    char   Bytes[kMostReport];
    size_t ConsoleAtCreate;  // console bytes written before the report was created
    size_t ConsoleSize;
    char   Console[8192];
};
SharedDisk* Shared = nullptr;

Fault               DiskFault;
bool                ReportRegular = true;
std::string         LogText;
std::vector<size_t> Chunks;  // read sizes, in turn
size_t              LogServed = 0;
int                 Reads = 0;
int                 FailingRead = 0;  // 1-based; 0: none
bool                ConsoleFails = false;
// Filled while the 128-byte writer walks the log: how many statements were
// done when each read began.
std::vector<size_t>* StatementsAtRead = nullptr;
size_t               StatementsDone = 0;

int FakeOpenRead(const char*, int* handle)
{
    *handle = kLogHandle;
    return 0;
}

int FakeCreate(const char*, int* handle)
{
    Shared->Size = 0;
    Shared->ConsoleAtCreate = Shared->ConsoleSize;
    *handle = kReportHandle;
    return 0;
}

int FakeRead(int, char* buffer, size_t capacity, size_t* got)
{
    ++Reads;
    if (StatementsAtRead != nullptr) StatementsAtRead->push_back(StatementsDone);
    if (Reads == FailingRead) return EIO;
    size_t n = Chunks[static_cast<size_t>(Reads) % Chunks.size()];
    if (n > capacity) n = capacity;
    if (n > LogText.size() - LogServed) n = LogText.size() - LogServed;
    LogText.copy(buffer, n, LogServed);
    LogServed += n;
    *got = n;
    return 0;
}

int FakeWrite(int, const char* bytes, size_t count, size_t* written)
{
    return TakeBytes(Shared->Bytes, &Shared->Size, DiskFault, bytes, count, written);
}

int FakeClose(int) { return 0; }

int FakeIsSameFile(int, const char*, bool* same)
{
    *same = false;
    return 0;
}

int FakeIsTerminal(int, bool* terminal)
{
    *terminal = false;
    return 0;
}

int FakeIsOutputFile(const char*, bool* same)
{
    *same = false;
    return 0;
}

int FakeIsRegularFile(int, bool* regular)
{
    *regular = ReportRegular;
    return 0;
}

int FakeTerminalWrite(const char* bytes, size_t count)
{
    if (ConsoleFails) return EIO;
    if (Shared->ConsoleSize + count > sizeof Shared->Console) return ENOSPC;
    std::memcpy(Shared->Console + Shared->ConsoleSize, bytes, count);
    Shared->ConsoleSize += count;
    return 0;
}

// The statements of a whole run, header first, walking the log as the record
// loop does; and how many of them were done at each read of the log.
std::vector<Statement> RunStatements(std::vector<size_t>& statements_at_read)
{
    std::vector<Statement> statements;
    ResetActivityLog();
    LogServed = 0;
    Reads = 0;
    FailingRead = 0;
    StatementsAtRead = &statements_at_read;
    StatementsDone = 0;
    OpenActivityLog();
    statements.push_back({ HeaderBytes(), kPlaceWriteHeader });
    StatementsDone = 1;
    SelectRecords(Settings.FromKey, Settings.ToKey, Settings.UserName);
    while (ReadNextSelectedRecord()) {
        DecodeSelectedRecord(TextVocabulary::Report);
        statements.push_back({ LineBytes(), kPlaceWriteLine });
        StatementsDone = statements.size();
    }
    StatementsAtRead = nullptr;
    CloseActivityLog();
    return statements;
}

// ---- Runs ----

// The whole report path of the program in a child process, from the log's
// open to the end of the run, as the program runs it.
Outcome ActualOutcome(const Case& c)
{
    std::fflush(stdout);
    std::fflush(stderr);
    int out[2];
    if (pipe(out) != 0) return { -1, "pipe failed", "", nullptr, 0 };
    Shared->ConsoleSize = 0;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        DiskFault = c.Disk;
        FailingRead = c.End == Ending::ReadFails ? c.FailingRead : 0;
        LogServed = 0;
        Reads = 0;
        ResetActivityLog();
        ResetReport();
        OpenActivityLog();
        StartReport();
        if (c.End == Ending::BreakDuringWalk) BreakRequested = 1;
        RunRecordLoop();
        ConsoleFails = c.End == Ending::ConsoleFailsAtEnd;
        EndRun();
    }
    close(out[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    Outcome o;
    char    buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) o.Line.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    o.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    o.Disk = Shared->Bytes;
    o.DiskSize = Shared->Size;
    o.ConsoleAfter.assign(Shared->Console + Shared->ConsoleAtCreate,
                          Shared->ConsoleSize - Shared->ConsoleAtCreate);
    return o;
}

// ---- Tests ----

const int        kErrors[] = { ENOSPC, EFBIG, 0, EIO, EROFS, ENXIO, EDQUOT, EACCES };
constexpr size_t kErrorCount = sizeof kErrors / sizeof kErrors[0];

class ReportBlocksTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        void* memory = mmap(nullptr, sizeof(SharedDisk), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                            -1, 0);
        ASSERT_NE(MAP_FAILED, memory);
        Shared = static_cast<SharedDisk*>(memory);
    }
    static void TearDownTestSuite()
    {
        munmap(Shared, sizeof(SharedDisk));
        Shared = nullptr;
    }
    void SetUp() override
    {
        Files = { FakeOpenRead,   FakeCreate,     FakeRead,         FakeWrite,        FakeClose,
                  FakeIsSameFile, FakeIsTerminal, FakeIsOutputFile, FakeIsRegularFile };
        UseFakeTerminal(false);
        Terminal.Write = FakeTerminalWrite;
        ConsoleFails = false;
        ReportRegular = true;
        ResetActivityLog();
        ResetReport();
        Settings = SearchSettings {};
    }
    void TearDown() override
    {
        ResetReport();
        ResetActivityLog();
        Settings = SearchSettings {};
        Files = kSystemFiles;
        UseSystemTerminal();
    }

    // Runs every case on the current log and settings, each against the
    // 128-byte writer.
    static void CheckCases(const std::vector<Case>& cases)
    {
        std::vector<size_t>          statements_at_read;
        const std::vector<Statement> statements = RunStatements(statements_at_read);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "capacity " << c.Disk.Capacity << " errno " << c.Disk.Error << " ending "
                         << static_cast<int>(c.End) << " read " << c.FailingRead);
            Outcome expected = ExpectedOutcome(statements, statements_at_read, c);
            Outcome actual = ActualOutcome(c);
            EXPECT_EQ(expected.Status, actual.Status);
            EXPECT_EQ(expected.Line, actual.Line);
            EXPECT_EQ(expected.ConsoleAfter, actual.ConsoleAfter);
            ASSERT_EQ(expected.DiskSize, actual.DiskSize);
            EXPECT_EQ(0, std::memcmp(expected.Disk, actual.Disk, actual.DiskSize));
        }
    }

    // The size of the whole report on the current log and settings.
    static size_t ReportSize()
    {
        std::vector<size_t> statements_at_read;
        size_t              size = 0;
        for (const Statement& s : RunStatements(statements_at_read)) size += s.Bytes.size();
        return size;
    }

    // Capacities on and within two bytes of the block edges up to size: of
    // every block edge in the first and last three blocks of a batch, of one
    // in every_other of the rest; and a few anywhere. Each comes with the
    // next error of the list.
    static std::vector<Case> DiskCases(std::mt19937& random, size_t size, size_t every_other, size_t anywhere)
    {
        std::vector<size_t> capacities;
        for (size_t edge = 0; edge <= size + 128; edge += 128) {
            constexpr size_t kBatchBlocks = kReportBatchBytes / 128;
            size_t           in_batch = edge / 128 % kBatchBlocks;
            bool             near_batch_edge = in_batch <= 3 || in_batch >= kBatchBlocks - 3;
            if (!near_batch_edge && random() % every_other != 0) continue;
            for (size_t d = 0; d <= 2; ++d) {
                capacities.push_back(edge + d);
                if (edge >= d && d > 0) capacities.push_back(edge - d);
            }
        }
        capacities.insert(capacities.end(), { size - 1, size, size + 1 });
        for (size_t i = 0; i < anywhere; ++i) capacities.push_back(random() % (size + 1));
        std::vector<Case> cases;
        size_t            turn = random() % kErrorCount;
        for (size_t capacity : capacities) {
            if (capacity > size + 1) continue;
            Case c;
            c.Disk = { capacity, kErrors[turn++ % kErrorCount] };
            cases.push_back(c);
        }
        return cases;
    }
};

// Small reports: every capacity from an empty disk to the whole report of a
// few lines; near the block edges of longer ones; every block's first byte
// with each error.
TEST_F(ReportBlocksTest, SmallReportsLeaveWhatThe128ByteWriterLeaves)
{
    std::mt19937 random(1988);
    for (int log = 0; log < 8; ++log) {
        SCOPED_TRACE(testing::Message() << "log " << log);
        LogText = RandomLog(random, log == 0 ? 4 : random() % 24);
        Chunks = { 4096 };
        RandomSettings(random);
        size_t            size = ReportSize();
        std::vector<Case> cases;
        if (log == 0)
            for (size_t capacity = 0; capacity <= size; ++capacity)
                cases.push_back({ { capacity, kErrors[capacity % kErrorCount] } });
        else cases = DiskCases(random, size, 1, 8);
        for (size_t edge = 0; edge < size; edge += 128)
            for (int error : kErrors) cases.push_back({ { edge, error } });
        CheckCases(cases);
    }
}

// Reports of a few batches: near the edges of every batch and of a sample of
// the blocks.
TEST_F(ReportBlocksTest, ReportsOfManyBatchesLeaveWhatThe128ByteWriterLeaves)
{
    std::mt19937 random(1990);
    LogText = RandomLog(random, 2 * kReportBatchBytes / 60);  // lines of about 70 bytes
    Chunks = { 65536, 3000, 17 };
    Settle({ "sesrv", "-F", "**/**/**", "-T", "**/**/**", "[R.TXT]" });
    size_t size = ReportSize();
    ASSERT_GT(size, 2 * kReportBatchBytes);
    CheckCases(DiskCases(random, size, 12, 20));
}

// A failing log read, a Ctrl-Break acted on at the end, and a console that
// fails at the end come after every block that filled before them.
TEST_F(ReportBlocksTest, OtherEndingsComeAfterTheBlocksFilledBeforeThem)
{
    std::mt19937 random(1987);
    for (int log = 0; log < 3; ++log) {
        SCOPED_TRACE(testing::Message() << "log " << log);
        LogText = RandomLog(random, log == 2 ? 1000 : 60);
        Chunks = { 700, 1300, 5000 };
        RandomSettings(random);
        std::vector<size_t> statements_at_read;
        RunStatements(statements_at_read);
        size_t            size = ReportSize();
        std::vector<Case> cases;
        for (Case c : DiskCases(random, size, 8, 6)) {
            c.End = static_cast<Ending>(1 + random() % 3);
            c.FailingRead = 1 + static_cast<int>(random() % statements_at_read.size());
            cases.push_back(c);
        }
        for (int read = 1; read <= static_cast<int>(statements_at_read.size()); ++read)
            cases.push_back({ {}, Ending::ReadFails, read });
        cases.push_back({ {}, Ending::BreakDuringWalk, 0 });
        cases.push_back({ {}, Ending::ConsoleFailsAtEnd, 0 });
        CheckCases(cases);
    }
}

// A pipe or a device gets each block as it fills, with the same outcome.
TEST_F(ReportBlocksTest, ReportsOffRegularFilesLeaveWhatThe128ByteWriterLeaves)
{
    std::mt19937 random(1989);
    ReportRegular = false;
    LogText = RandomLog(random, 40);
    Chunks = { 4096 };
    RandomSettings(random);
    std::vector<Case> cases = DiskCases(random, ReportSize(), 1, 10);
    cases.push_back({ {}, Ending::BreakDuringWalk, 0 });
    CheckCases(cases);
}

}  // namespace
