// Run control: start-up order, the record loop, the end of the run.
#include "run.h"

#include <cstdint>
#include <cstdlib>
#include "activitylog/activity_log.h"
#include "console/console.h"
#include "report/report.h"
#include "screen/screen.h"
#include "settings/search_settings.h"

namespace {

bool ReportMode()
{
    return Settings.ReportName.Length != 0;
}

}  // namespace

void RestoreScreen()
{
    SetWindow(1, 1, kScreenColumns, kScreenRows);
    MoveCursor(1, 23);
    NewLine();
}

void ExitProgram(int status)
{
    FlushScreen();   // a failure here still ends with the error report
    ShutDownConsole();
    std::exit(status);
}

void EndRun()
{
    RestoreScreen();
    CloseActivityLog();
    if (ReportMode()) CloseReport();
    ExitProgram(0);
}

void RunRecordLoop()
{
    const TextVocabulary vocabulary = ReportMode() ? TextVocabulary::Report : TextVocabulary::Screen;
    // The window test runs for every record of the log: two integer comparisons.
    const uint64_t from_key = DateKeyOrder(Settings.FromKey);
    const uint64_t to_key = DateKeyOrder(Settings.ToKey);
    KeptLine first, second;
    // Lines that start no record are passed over without being read out.
    while (ReadNextRecord(first, second)) {
        uint64_t key = RecordDateOrder(first);
        if (key < from_key || key >= to_key) continue;
        // Of a record that fails the name test only its kind text can ever
        // show, in a later record with an unknown kind code; so the name and
        // the kind are decoded first and the rest for a selected record only.
        DecodeNameAndKind(first, vocabulary);
        if (!NameSelected(Settings.UserName)) continue;
        DecodeRecord(first, second, vocabulary);
        if (vocabulary == TextVocabulary::Report)
            WriteReportLine();
        else
            ShowRecordCard();
    }
}

int RunProgram(int argc, const char* const* argv)
{
    StartConsole();
    MakeTodayText();
    ParseCommandLine(argc, argv);
    ApplyOutputMode();
    OpenActivityLog();
    if (ReportMode())
        StartReport();
    else
        DrawSearchScreen();
    RunRecordLoop();
    EndRun();
}
