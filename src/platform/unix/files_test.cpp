// Tests of the real file calls: a Ctrl-C ends a call only while it waits,
// or when it is the second one still waiting to be acted on.
#include "common/files.h"

#include <csignal>
#include <string>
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

TEST_F(FilesTest, APendingCtrlCLeavesACallThatNeedNotWaitAndASecondOneEndsEveryCall)
{
    char   buffer[8];
    size_t got = 0, written = 0;
    BreakRequested = 1;
    ASSERT_EQ(0, kSystemFiles.Write(Pipe[1], "abc", 3, &written));
    EXPECT_EQ(3u, written);
    ASSERT_EQ(0, kSystemFiles.Read(Pipe[0], buffer, sizeof buffer, &got));
    EXPECT_EQ("abc", std::string(buffer, got));

    BreakRequested = 2;
    int handle = -1;
    EXPECT_EQ(kFileBreak, kSystemFiles.Write(Pipe[1], "abc", 3, &written));
    EXPECT_EQ(0u, written);
    EXPECT_EQ(kFileBreak, kSystemFiles.Read(Pipe[0], buffer, sizeof buffer, &got));
    EXPECT_EQ(kFileBreak, kSystemFiles.OpenRead("/dev/null", &handle));
    EXPECT_EQ(kFileBreak, kSystemFiles.Create("/dev/null", &handle));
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

}  // namespace
