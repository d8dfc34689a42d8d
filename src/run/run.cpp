// Run control: start-up order, the record loop, the end of the run.
#include "run.h"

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
    while (!AtEndOfLog()) {
        LogLine line = ReadLogLine();
        if (!IsRecordStart(line)) continue;
        KeptLine first, second;
        Store(first, line);
        Store(second, ReadSecondLine());
        BoundedText<6> key = RecordDateKey(first);
        if (Compare(key, Settings.FromKey) < 0 || Compare(key, Settings.ToKey) >= 0) continue;
        DecodeRecord(first, second, vocabulary);
        if (!NameSelected(Settings.UserName)) continue;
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
