// Tests of the real file calls: a Ctrl-C ends a call while it waits, the
// next read of what may wait, or when it is the second one still waiting to
// be acted on.
#include "common/files.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "console/device.h"

namespace {

class FilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, pipe(Pipe));
        BreakRequested = 0;
    }
    void TearDown() override
    {
        close(Pipe[0]);
        close(Pipe[1]);
        BreakRequested = 0;
        signal(SIGALRM, SIG_DFL);
    }
    int Pipe[2] = { -1, -1 };
};

// A pending Ctrl-C ends the next read or write of a pipe (a live feed has
// no end at which it would be acted on, a report shown on a terminal must
// stop at once) but leaves a regular file's read and write; a second one
// ends every call.
TEST_F(FilesTest, APendingCtrlCEndsAPipesReadOrWriteAndASecondOneEndsEveryCall)
{
    char   buffer[8];
    size_t got = 0, written = 0;
    char   name[] = "sesrv-files-test-XXXXXX";
    int    regular = mkstemp(name);
    ASSERT_GE(regular, 0);
    unlink(name);
    ASSERT_EQ(3, write(regular, "xyz", 3));
    ASSERT_EQ(0, lseek(regular, 0, SEEK_SET));
    ASSERT_EQ(1, write(Pipe[1], "p", 1));
    BreakRequested = 1;
    EXPECT_EQ(kFileBreak, kSystemFiles.Write(Pipe[1], "abc", 3, &written));
    EXPECT_EQ(0u, written);
    EXPECT_EQ(kFileBreak, kSystemFiles.Read(Pipe[0], buffer, sizeof buffer, &got));
    ASSERT_EQ(0, kSystemFiles.Read(regular, buffer, sizeof buffer, &got));
    EXPECT_EQ("xyz", std::string(buffer, got));
    ASSERT_EQ(0, kSystemFiles.Write(regular, "abc", 3, &written));
    EXPECT_EQ(3u, written);
    close(regular);

    BreakRequested = 2;
    int handle = -1;
    EXPECT_EQ(kFileBreak, kSystemFiles.Write(Pipe[1], "abc", 3, &written));
    EXPECT_EQ(0u, written);
    EXPECT_EQ(kFileBreak, kSystemFiles.Read(Pipe[0], buffer, sizeof buffer, &got));
    EXPECT_EQ(kFileBreak, kSystemFiles.OpenRead("/dev/null", &handle));
    EXPECT_EQ(kFileBreak, kSystemFiles.Create("/dev/null", &handle));
}

// Each errno the report knows has the DOS number of its kind; any other is
// a general failure of the device.
TEST(FileErrorNumberTest, UnixErrorsBecomeTheReportsNumbers)
{
    struct Case {
        int error, number;
    };
    const Case kCases[] = {
        { ENOENT, 2 },   { ENOTDIR, 3 },  { ENAMETOOLONG, 3 }, { ELOOP, 3 },    { EMFILE, 4 },
        { ENFILE, 4 },   { EACCES, 5 },   { EPERM, 5 },        { EISDIR, 5 },   { ETXTBSY, 5 },
        { EEXIST, 5 },   { EROFS, 150 },  { ENXIO, 152 },      { ENODEV, 152 }, { ENOMEDIUM, 152 },
        { EIO, 162 },    { ENOSPC, 101 }, { EDQUOT, 101 },     { EFBIG, 101 },  { EPIPE, 162 },
        { EINVAL, 162 }, { EBADF, 162 },  { 0x7fff, 162 },  // outside the table
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(c.number, FileErrorNumber(c.error));
    }
}

// A Ctrl-C that lands while a read waits on an empty pipe ends the read.
TEST_F(FilesTest, CtrlCWhileAReadWaitsEndsIt)
{
    struct sigaction sa = {};
    sa.sa_handler = [](int) { BreakRequested = 1; };  // no SA_RESTART, as for SIGINT
    sigemptyset(&sa.sa_mask);
    sigaction(SIGALRM, &sa, nullptr);
    struct itimerval soon = {};
    soon.it_value.tv_usec = 50'000;
    setitimer(ITIMER_REAL, &soon, nullptr);
    char   buffer[8];
    size_t got = 0;
    EXPECT_EQ(kFileBreak, kSystemFiles.Read(Pipe[0], buffer, sizeof buffer, &got));
}

// A report created on a FIFO whose reader takes nothing more: a Ctrl-C whose
// handler ran just before the write would wait (so no call is broken off)
// still ends the write, with what went before it written.
TEST_F(FilesTest, CtrlCEndsAWriteToAReaderThatTakesNothing)
{
    std::string name = testing::TempDir() + "sesrv-files-test-fifo";
    unlink(name.c_str());
    ASSERT_EQ(0, mkfifo(name.c_str(), 0600));
    int reader = open(name.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    int handle = -1;
    ASSERT_EQ(0, kSystemFiles.Create(name.c_str(), &handle));
    struct sigaction sa = {};
    sa.sa_handler = [](int) { BreakRequested = 1; };
    sa.sa_flags = SA_RESTART;  // the wait itself is not broken off
    sigemptyset(&sa.sa_mask);
    sigaction(SIGALRM, &sa, nullptr);
    struct itimerval soon = {};
    soon.it_value.tv_usec = 50'000;
    setitimer(ITIMER_REAL, &soon, nullptr);
    const std::string more(1 << 20, 'x');  // far more than the FIFO holds
    size_t            written = 0;
    EXPECT_EQ(kFileBreak, kSystemFiles.Write(handle, more.data(), more.size(), &written));
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, more.size());
    close(handle);
    close(reader);
    unlink(name.c_str());
}

}  // namespace
