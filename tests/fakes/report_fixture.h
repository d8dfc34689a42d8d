// The report tests' fixture: an in-memory log and report, the settings of a
// run over March 1988, John's record and its line, and the patterns of the
// run-time error report for the death tests.
#pragma once
#include <cstdio>
#include <string>
#include <vector>
#include <unistd.h>

#include <gtest/gtest.h>

#include "activitylog/activity_log.h"
#include "common/files.h"
#include "console/console.h"
#include "fakes/fake_files.h"
#include "fakes/fake_terminal.h"
#include "report/report.h"
#include "report/report_lines.h"
#include "settings/search_settings.h"

// ---- In-memory files ----

inline const std::string kLogName = "ACTIVITY.LOG";

inline std::vector<std::string> RowsAtCreate;

inline std::string ScreenRow(int y)
{
    std::string s;
    for (int x = 1; x <= kScreenColumns; ++x) s += static_cast<char>(Screen[y - 1][x - 1].Char);
    return s;
}

inline void KeepRowsAtCreate(const char*)
{
    RowsAtCreate.clear();
    for (int y = 1; y <= 5; ++y) RowsAtCreate.push_back(ScreenRow(y));
}

// Each failing write says on stderr how much the disk holds, so a death test
// sees both that and any write the program should not have tried after it.
inline void SayWhatTheDiskHolds(const char* name)
{
    std::fprintf(stderr, "disk holds %zu\n", FakeFiles.Disk[name].size());
}

// ---- Fixture ----

inline const std::string kRule(42, '-');

inline std::string Lines(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& line : lines) s += line + "\r\n";
    return s;
}

inline std::string Header(const char* from, const char* to, const char* user)
{
    return Lines({ " Fields to Use Search Routine : ", std::string(" From      : ") + from,
                   std::string(" To        : ") + to, std::string(" User Name : ") + user, kRule });
}

// Settings as the command line leaves them, on 15 March 1988.
inline void Settle(std::vector<const char*> words)
{
    words.insert(words.begin(), "sesrv");
    MakeTodayTextFrom(1988, 3, 15);
    JoinCommandLine(static_cast<int>(words.size()), words.data());
    ReadSettingsFromCommandLine();
}

inline void WriteRecord(const char* first, const char* second)
{
    KeptLine a, b;
    Store(a, first);
    Store(b, second);
    DecodeRecord(a, b, TextVocabulary::Report);
    WriteReportLine();
}

inline constexpr char kJohnFirst[] = "Y 880307 2105 24 - JOHN SMITH";
inline constexpr char kJohnSecond[] = "  880307 2140";
inline constexpr char kJohnLine[] = "03/07/88[ 9:05 pm ] - 03/07/88[ 9:40 pm ] V = 2400 <YES> JOHN SMITH";
// John's lines under the 140-byte header: each 69 bytes with its CR LF, and
// the one during which the first batch of a regular file fills.
inline constexpr size_t kJohnLineBytes = sizeof kJohnLine - 1 + 2;
inline constexpr size_t kLineThatFillsTheBatch = (kReportBatchBytes - 140 + kJohnLineBytes - 1) /
                                                 kJohnLineBytes;

class ReportTest : public testing::Test {
protected:
    void SetUp() override
    {
        RowsAtCreate.clear();
        UseFakeFiles();
        FakeFiles.OnCreate = KeepRowsAtCreate;
        FakeFiles.OnFailedWrite = SayWhatTheDiskHolds;
        UseFakeTerminal(false);
        CommandLineEncoding = TypedEncoding::Bytes;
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
        CommandLineEncoding = TypedEncoding::Bytes;
        UseSystemFiles();
        UseSystemTerminal();
    }

    static const std::string& Disk() { return FakeFiles.Disk["MARCH.TXT"]; }
};

using ReportDeathTest = ReportTest;

// The run-time error report goes to stdout; the death test reads stderr.
inline void ReportOnStderr() { dup2(STDERR_FILENO, STDOUT_FILENO); }

// The run-time error report's line, as a pattern for the end of the output.
inline std::string ReportLine(int code, const char* place)
{
    char line[40];
    std::snprintf(line, sizeof line, "Runtime error %03d at %s\\.\n$", code, place);
    return line;
}

// The same as the whole of the output.
inline std::string OnlyReportLine(int code, const char* place)
{
    std::string pattern = ReportLine(code, place);
    pattern.insert(pattern.begin(), '^');
    return pattern;
}
