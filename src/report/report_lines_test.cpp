// Tests of the record lines: the decoded texts joined under the header, and
// the lines put together straight from the log, by each way this processor
// has, equal to the decoded ones.
#include "report/report_lines.h"

#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "activitylog/log_blocks.h"
#include "activitylog/record_lines.h"
#include <gtest/gtest.h>

#include "fakes/report_fixture.h"

namespace {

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

// ---- The ways this processor has ----

struct ExpectedWay {
    const char* name;
    bool        here;   // this processor has what the way needs
    const char* needs;  // what it needs, for the note when it is skipped
};

// Asked of the processor here, not of the rooms whose choice is tested.
std::vector<ExpectedWay> ExpectedMappers()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                      __builtin_cpu_supports("popcnt");
    const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return { { "SSE2", true, "" },
             { "AVX2", avx2, "avx2, bmi1, popcnt" },
             { "AVX-512BW", avx512, "avx512f, avx512bw" } };
#else
    return { { "byte by byte", true, "" } };
#endif
}

std::vector<ExpectedWay> ExpectedLineWriters()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    return { { "8-byte words", true, "" }, { "SSSE3", __builtin_cpu_supports("ssse3") != 0, "ssse3" } };
#else
    return { { "8-byte words", true, "" } };
#endif
}

// The ways found are those the processor has, in order, the widest taken
// unless a test chooses; each one chosen is the one that runs. The ways this
// processor lacks are named as skipped.
template <typename Ways>
void CheckWays(const char* job, const std::vector<ExpectedWay>& expected, const Ways& (*found)(),
               void (*use)(int), void (*run)(), std::string& skipped)
{
    SCOPED_TRACE(job);
    std::vector<std::string> wanted, have;
    for (const ExpectedWay& way : expected) {
        if (way.here) wanted.push_back(way.name);
        else
            skipped += std::string(skipped.empty() ? "" : "; ") + job + " " + way.name + " (needs " +
                       way.needs + ")";
    }
    const Ways& ways = found();
    for (int i = 0; i < ways.Count; ++i) have.push_back(ways.Names[i]);
    EXPECT_EQ(wanted, have);
    EXPECT_EQ(ways.Count - 1, ways.Chosen) << "the widest is taken";
    for (int i = 0; i < ways.Count; ++i) {
        SCOPED_TRACE(ways.Names[i]);
        use(i);
        const uint64_t runs_before = ways.Runs[i];
        run();
        EXPECT_LT(runs_before, ways.Runs[i]) << "the chosen way did not run";
    }
    use(-1);
}

void MapABlock()
{
    ResetActivityLog();
    FakeFiles.Disk[kLogName] = std::string(kJohnFirst) + "\r\n" + kJohnSecond + "\r\n";
    OpenActivityLog();
    ReadLogLine();
}

void WriteALine()
{
    KeptLine a, b;
    Store(a, kJohnFirst);
    Store(b, kJohnSecond);
    const SelectedLines found { { a.Chars, a.Length }, { b.Chars, b.Length }, 0 };
    WriteRecordLines(&found, 1);
}

TEST_F(ReportTest, EveryWayThisProcessorHasIsFoundAndRuns)
{
    StartReport();
    std::string skipped;
    CheckWays("mapping blocks", ExpectedMappers(), BlockMappers, UseBlockMapper, MapABlock, skipped);
    CheckWays("putting lines together", ExpectedLineWriters(), ReportLineWriters, UseReportLineWriter,
              WriteALine, skipped);
    CloseReport();
    if (!skipped.empty()) {
        RecordProperty("skipped_ways", skipped);
        GTEST_SKIP() << "this processor lacks what these ways need, so they were not run: " << skipped;
    }
}

}  // namespace
