// Run control: start-up order, the record loop, the end of the run.
#include "run.h"

#include "activitylog/activity_log.h"
#include "common/run_end.h"
#include "console/console.h"
#include "console/device.h"
#include "report/report.h"
#include "screen/screen.h"
#include "settings/search_settings.h"

namespace {

bool ReportMode() { return Settings.ReportName.Length != 0; }

// Such a log is one line to the walk, which gives no record but perhaps its
// first; and a card stands only once that line has been read to its end, so
// at a quit too the whole log was read.
void NoteLineFeedLog()
{
    if (LogHasOnlyLineFeeds()) SetEndNote("ACTIVITY.LOG has LF line ends; its records need CR LF");
}

}  // namespace

void EndRun()
{
    // Full report blocks were due as they filled, before anything of the end.
    if (ReportMode()) WriteFullReportBlocks();
    // A Ctrl-C during the walk is acted on at the line end of the restored
    // screen, before either file is closed: the run ends there with 255.
    if (BreakRequested) RestoreScreen();
    NoteLineFeedLog();
    CloseActivityLog();
    // The report is closed whole before any of the console's last bytes:
    // they may go to the same pipe or terminal, or to a reader that is gone.
    if (ReportMode()) SetBeforeEnd(CloseReport);
    SetLastScreen(RestoreScreen);
    ExitProgram(0);
}

bool RunRecordLoop()
{
    SelectRecords(Settings.FromKey, Settings.ToKey, Settings.UserName, Settings.NameMatchesNothing);
    const TextVocabulary vocabulary = ReportMode() ? TextVocabulary::Report : TextVocabulary::Screen;
    // Of a record in the window that fails the name test only its kind text
    // can ever show, in a later record with an unknown kind code; so the
    // walk passes such records and the records outside the window where they
    // lie, and only a selected record is decoded.
    if (vocabulary == TextVocabulary::Report) {
        WriteSelectedRecordLines();
        return false;
    }
    while (ReadNextSelectedRecord()) {
        DecodeSelectedRecord(vocabulary);
        if (ShowRecordCard()) return true;
    }
    return false;
}

void RunProgram(int argc, const char* const* argv)
{
    StartConsole();
    MakeTodayText();
    if (ParseCommandLine(argc, argv)) ExitProgram(0);  // the usage screen was shown
    ApplyOutputMode();
    OpenActivityLog();
    if (ReportMode()) StartReport();
    else DrawSearchScreen();
    FlushScreen();  // what is drawn shows before a long walk to the first record
    // A quit leaves the screen as it is and closes no file.
    if (RunRecordLoop()) {
        NoteLineFeedLog();
        ExitProgram(0);
    }
    EndRun();
}
