// Microbenchmarks of the record loop's pieces: reading lines, reading records
// with their date keys, decoding a record and writing its report line, all
// through in-memory files.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "activitylog/record_lines.h"
#include "common/files.h"
#include "console/console.h"
#include "fakes/fake_files.h"
#include "fakes/fake_terminal.h"
#include "fakes/record_loop_by_lines.h"
#include "report/report.h"
#include "report/report_lines.h"
#include "run/run.h"
#include "settings/search_settings.h"

namespace {

// ---- An in-memory log ----

constexpr size_t kLogBytes = 8 << 20;

std::string LogText;

const char* const kNames[] = {
    "SYSOP",       "JOHN SMITH", "MARY JONES", "PETER VAN DYKE", "ALEXANDRA CONSTANTINOPOLOUS",
    "TOM O'BRIEN", "LISA GREEN", "KAREN HILL", "ED KING",        "STEVE MACGILLICUDDY-SMYTHE",
};
const char* const kActivities[] = {
    "  Read 4 messages",
    "  Downloaded GAMES.ARC",
    "  Paged the sysop",
    "  Posted in conference 3",
    "  Uploaded QMODEM.ZIP - the latest version, with docs, sources and a sample configuration",
    "  Left a message for JOHN SMITH",
    "  Time limit reached",
};
const char* const kSpeeds[] = { "03", "12", "24", "24", "96", " L", "14" };
const char        kKinds[] = "-+-*--+-";

uint32_t Random = 12345;
uint32_t Below(uint32_t n)
{
    Random = Random * 1103515245u + 12345u;
    return (Random >> 8) % n;
}

std::string TwoDigits(uint32_t v)
{
    return { static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10) };
}

// A record's two lines, without line ends.
void MakeRecord(std::string& first, std::string& second)
{
    std::string date = TwoDigits(80 + Below(20)) + TwoDigits(1 + Below(12)) + TwoDigits(1 + Below(28));
    first = std::string(Below(2) ? "Y " : "N ") + date + " " + TwoDigits(Below(24)) + TwoDigits(Below(60)) +
            " " + kSpeeds[Below(7)] + " " + kKinds[Below(8)] + " " + kNames[Below(10)];
    second = "  " + date + " " + TwoDigits(Below(24)) + TwoDigits(Below(60));
}

void MakeLog()
{
    if (!LogText.empty()) return;
    std::string first, second;
    while (LogText.size() < kLogBytes) {
        MakeRecord(first, second);
        LogText += first + "\r\n" + second + "\r\n";
        for (uint32_t n = Below(4); n > 0; --n) LogText += std::string(kActivities[Below(7)]) + "\r\n";
    }
}

// The in-memory log behind the file seam; the report's blocks are counted,
// not kept, and the report notice goes nowhere.
void UseInMemoryFiles()
{
    MakeLog();
    UseFakeFiles();
    FakeFiles.Disk["ACTIVITY.LOG"] = LogText;
    FakeFiles.DiscardWrites = true;
    UseFakeTerminal(false);
}

size_t LineCount() { return static_cast<size_t>(std::count(LogText.begin(), LogText.end(), '\r')); }

// ---- Reading ----

// Runs walk over the whole log once per iteration, from a fresh open.
template <typename Walk>
void WalkLogEachIteration(benchmark::State& state, Walk walk)
{
    UseInMemoryFiles();
    for (auto _ : state) {
        ResetActivityLog();
        OpenActivityLog();
        walk();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * LogText.size()));
}

void BM_ReadLogLine(benchmark::State& state)
{
    WalkLogEachIteration(state, [] {
        while (!AtEndOfLog()) {
            LogLine line = ReadLogLine();
            benchmark::DoNotOptimize(line);
        }
    });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * LineCount()));
}
BENCHMARK(BM_ReadLogLine);

// Records outside the date window, found line by line: each record start
// takes its second line and gives up its date key, and nothing is decoded.
// BM_ReadNextSelectedRecord/0 does the same walk the way the record loop does.
void BM_ReadRecordKeysLineByLine(benchmark::State& state)
{
    WalkLogEachIteration(state, [] {
        while (!AtEndOfLog()) {
            LogLine line = ReadLogLine();
            if (!IsRecordStart(line)) continue;
            KeptLine first, second;
            Store(first, line);
            Store(second, ReadSecondLine());
            BoundedText<6> key = RecordDateKey(first);
            benchmark::DoNotOptimize(key);
            benchmark::DoNotOptimize(second);
        }
    });
}
BENCHMARK(BM_ReadRecordKeysLineByLine);

// The record loop's walk to its selected records, for a one-month window
// (argument 0), for one user (1) and for every record (2): the tests run on
// the bytes in place.
void BM_ReadNextSelectedRecord(benchmark::State& state)
{
    BoundedText<12> from, to;
    BoundedText<23> user;
    Store(from, state.range(0) == 0 ? "900301" : "000000");
    Store(to, state.range(0) == 0 ? "900401" : "999999");
    Store(user, state.range(0) == 1 ? "LISA GREEN" : "*");
    WalkLogEachIteration(state, [&] {
        SelectRecords(from, to, user);
        while (ReadNextSelectedRecord()) {
            benchmark::DoNotOptimize(StoppedRecord.First.Bytes);
            benchmark::DoNotOptimize(StoppedRecord.Second.Bytes);
        }
    });
}
BENCHMARK(BM_ReadNextSelectedRecord)->Arg(0)->Arg(1)->Arg(2);

// ---- Decoding and writing ----

constexpr size_t kRecordPairs = 256;
KeptLine         Firsts[kRecordPairs];
KeptLine         Seconds[kRecordPairs];

void MakeRecordPairs()
{
    std::string first, second;
    for (size_t i = 0; i < kRecordPairs; ++i) {
        MakeRecord(first, second);
        Store(Firsts[i], first.data(), first.size());
        Store(Seconds[i], second.data(), second.size());
    }
}

void BM_DecodeRecord(benchmark::State& state)
{
    MakeRecordPairs();
    const TextVocabulary vocabulary = state.range(0) ? TextVocabulary::Screen : TextVocabulary::Report;
    size_t               i = 0;
    for (auto _ : state) {
        DecodeRecord(Firsts[i], Seconds[i], vocabulary);
        benchmark::DoNotOptimize(Texts);
        i = (i + 1) % kRecordPairs;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_DecodeRecord)->ArgName("screen")->Arg(0)->Arg(1);

// An every-record report started on the in-memory files: its header is written.
void StartReportInMemory()
{
    UseInMemoryFiles();
    MakeRecordPairs();
    ResetConsole();
    ResetActivityLog();
    ResetReport();
    Settings = SearchSettings {};
    Store(Settings.ReportName, "BENCH.RPT");
    Store(Settings.FromDate, "**/**/**");
    Store(Settings.ToDate, "**/**/**");
    Store(Settings.UserName, "*");
    Store(Settings.FromKey, "000000");
    Store(Settings.ToKey, "999999");
    OpenActivityLog();
    StartReport();
}

// The report line of one decoded record, over and over, into the 128-byte buffer; every block
// goes to a write that only counts its bytes.
void BM_WriteReportLine(benchmark::State& state)
{
    StartReportInMemory();
    DecodeRecord(Firsts[1], Seconds[1], TextVocabulary::Report);
    FakeFiles.BytesWritten = 0;
    for (auto _ : state) WriteReportLine();
    ResetReport();
    state.SetBytesProcessed(static_cast<int64_t>(FakeFiles.BytesWritten));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_WriteReportLine);

// A record in the window: decoded and written, as the every-record report does.
void BM_DecodeAndWrite(benchmark::State& state)
{
    StartReportInMemory();
    size_t i = 0;
    for (auto _ : state) {
        DecodeRecord(Firsts[i], Seconds[i], TextVocabulary::Report);
        WriteReportLine();
        i = (i + 1) % kRecordPairs;
    }
    ResetReport();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_DecodeAndWrite);

// The every-record report of the whole in-memory log as the record loop makes
// it: the walk, each line put together, the blocks handed over (and only
// counted). The program's own work of the big run, without the system's.
void BM_EveryRecordReport(benchmark::State& state)
{
    StartReportInMemory();
    for (auto _ : state) {
        ResetActivityLog();
        ResetReport();
        OpenActivityLog();
        StartReport();
        RunRecordLoop();
        CloseReport();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * LogText.size()));
}
BENCHMARK(BM_EveryRecordReport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
