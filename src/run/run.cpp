// Run control: start-up order, the record loop, the end of the run.
#include "run.h"

#include "activitylog/activity_log.h"
#include "common/run_end.h"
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

void EndRun()
{
    RestoreScreen();
    CloseActivityLog();
    if (ReportMode()) CloseReport();
    ExitProgram(0);
}

bool RunRecordLoop()
{
    // The window test runs for every record of the log: two integer comparisons.
    const RecordSelection selection =
        SelectRecords(Settings.FromKey, Settings.ToKey, Settings.UserName,
                      ReportMode() ? TextVocabulary::Report : TextVocabulary::Screen);
    // Of a record in the window that fails the name test only its kind text
    // can ever show, in a later record with an unknown kind code; so the
    // reader passes such records and the records outside the window in its
    // buffer, and only a selected record is decoded.
    KeptLine first, second;
    while (ReadNextSelectedRecord(selection, first, second)) {
        DecodeRecord(first, second, selection.Vocabulary);
        if (selection.Vocabulary == TextVocabulary::Report)
            WriteReportLine();
        else if (ShowRecordCard())
            return true;
    }
    return false;
}

void RunProgram(int argc, const char* const* argv)
{
    StartConsole();
    MakeTodayText();
    if (ParseCommandLine(argc, argv)) ExitProgram(0);   // the usage screen was shown
    ApplyOutputMode();
    OpenActivityLog();
    if (ReportMode())
        StartReport();
    else
        DrawSearchScreen();
    // A quit leaves the screen as it is and closes no file.
    if (RunRecordLoop()) ExitProgram(0);
    EndRun();
}
