// Report file: console notice, header, record lines, and the 128-byte buffer
// through which they reach the disk.
#include "report.h"

#include <cerrno>
#include <cstring>

#include "activitylog/activity_log.h"
#include "common/files.h"
#include "console/console.h"
#include "run/run_error.h"
#include "settings/search_settings.h"

namespace {

constexpr size_t kBlockSize = 128;

struct ReportFile {
    int    Handle = -1;
    char   Buffer[kBlockSize];
    size_t Used = 0;
};
ReportFile Report;

void WriteBlock(size_t count, ErrorPlace place)
{
    size_t written = 0;
    int err = Files.Write(Report.Handle, Report.Buffer, count, &written);
    Report.Used = 0;   // whatever happened, these bytes are done with
    CheckFile(err, place);
    if (written < count) RunTimeError(101, place);
}

// A block goes to the disk as soon as the buffer is full.
void WriteBytes(const char* bytes, size_t count, ErrorPlace place)
{
    while (count > 0) {
        size_t room = kBlockSize - Report.Used;
        size_t take = count < room ? count : room;
        for (size_t i = 0; i < take; ++i) Report.Buffer[Report.Used + i] = bytes[i];
        Report.Used += take;
        bytes += take;
        count -= take;
        if (Report.Used == kBlockSize) WriteBlock(kBlockSize, place);
    }
}

template <size_t N>
void WriteText(const BoundedText<N>& t, ErrorPlace place)
{
    WriteBytes(t.Chars, t.Length, place);
}

void WriteText(const char* text, ErrorPlace place)
{
    WriteBytes(text, std::strlen(text), place);
}

void WriteLineEnd(ErrorPlace place)
{
    WriteBytes("\r\n", 2, place);
}

void ShowNotice()
{
    NewLine();
    PutText(kBanner);
    NewLine();
    NewLine();
    PutText(" Sending output to FILE : ");
    InverseColours();
    PutChar(' ');
    PutGlyphs(Settings.ReportName);
    PutChar(' ');
    NormalColours();
    NewLine();
}

}  // namespace

void StartReport()
{
    ShowNotice();
    char name[41];
    std::memcpy(name, Settings.ReportName.Chars, Settings.ReportName.Length);
    name[Settings.ReportName.Length] = '\0';
    // Creating the report empties the file it names: never let that be the log.
    bool same = false;
    CheckFile(Files.IsSameFile(LogFileHandle(), name, &same), kPlaceReportIsLog);
    if (same) RunTimeError(5, kPlaceReportIsLog);
    int err = Files.Create(name, &Report.Handle);
    // A create makes the file itself, so "no such file" can only mean that a
    // directory on the way is missing: path not found.
    if (err == ENOENT) RunTimeError(3, kPlaceCreateReport);
    CheckFile(err, kPlaceCreateReport);
    Report.Used = 0;
    const SearchSettings& s = Settings;
    WriteText(" Fields to Use Search Routine : ", kPlaceWriteHeader);
    WriteLineEnd(kPlaceWriteHeader);
    WriteText(" From      : ", kPlaceWriteHeader);
    WriteText(s.FromDate, kPlaceWriteHeader);
    WriteLineEnd(kPlaceWriteHeader);
    WriteText(" To        : ", kPlaceWriteHeader);
    WriteText(s.ToDate, kPlaceWriteHeader);
    WriteLineEnd(kPlaceWriteHeader);
    WriteText(" User Name : ", kPlaceWriteHeader);
    WriteText(s.UserName, kPlaceWriteHeader);
    WriteLineEnd(kPlaceWriteHeader);
    WriteText("------------------------------------------", kPlaceWriteHeader);
    WriteLineEnd(kPlaceWriteHeader);
}

void WriteReportLine()
{
    const RecordTexts& t = Texts;
    const ErrorPlace p = kPlaceWriteLine;
    WriteText(t.LoginDateText, p);
    WriteText("[", p);
    WriteText(t.LoginTimeText, p);
    WriteText(t.LoginAmPm, p);
    WriteText("] - ", p);
    WriteText(t.LogoffDateText, p);
    WriteText("[", p);
    WriteText(t.LogoffTimeText, p);
    WriteText(t.LogoffAmPm, p);
    WriteText("] ", p);
    WriteText(t.KindText, p);
    WriteText(" = ", p);
    WriteText(t.SpeedText, p);
    WriteText(" <", p);
    WriteText(t.AnsiText, p);
    WriteText("> ", p);
    WriteText(t.NameText, p);
    WriteLineEnd(p);
}

void CloseReport()
{
    if (Report.Handle < 0) return;
    if (Report.Used > 0) WriteBlock(Report.Used, kPlaceCloseReport);
    Files.Close(Report.Handle);   // only a failure to write the rest counts
    Report.Handle = -1;
}

void ResetReport()
{
    Report = ReportFile{};
}
