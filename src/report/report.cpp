// Report: the console notice, the safety checks before the report file is
// created, the header, the walk that writes every selected record's line,
// and the close. The blocks are report_file's, the lines report_lines'.
#include "report.h"

#include <cassert>
#include <cerrno>
#include <cstring>

#include "activitylog/activity_log.h"
#include "activitylog/record_layout.h"
#include "common/files.h"
#include "common/run_end.h"
#include "console/console.h"
#include "console/cp437.h"
#include "report/report_file.h"
#include "report/report_lines.h"
#include "settings/search_settings.h"

namespace {

void ShowNotice()
{
    NewLine();
    PutText(kBanner);
    NewLine();
    NewLine();
    PutText(" Sending output to FILE : ");
    InverseColours();
    PutChar(' ');
    // The name is a file name as typed: shown as its characters.
    const auto& typed = Settings.ReportName;
    char        shown[sizeof typed.Chars];
    PutGlyphs(shown, Cp437FromTyped(typed.Chars, typed.Length, shown, sizeof shown, '?'));
    PutChar(' ');
    NormalColours();
    NewLine();
}

// One line of the header: a label and a text, each at most 40 bytes.
template <size_t N>
void WriteHeaderLine(const char* label, const BoundedText<N>& text)
{
    const size_t label_length = std::strlen(label);
    assert(label_length + N + 2 <= kLongestReportLine && "a header line is no longer than the door takes");
    char* at = ReserveLine();
    std::memcpy(at, label, label_length);
    at += label_length;
    std::memcpy(at, text.Chars, text.Length);
    at += text.Length;
    std::memcpy(at, "\r\n", 2);
    CommitLine(at + 2, kPlaceWriteHeader);
}

void WriteHeaderLine(const char* label) { WriteHeaderLine(label, BoundedText<1> {}); }

}  // namespace

void StartReport()
{
    ShowNotice();
    FlushScreen();  // the notice shows while a create or the walk takes long
    char name[sizeof Settings.ReportName.Chars + 1];
    std::memcpy(name, Settings.ReportName.Chars, Settings.ReportName.Length);
    name[Settings.ReportName.Length] = '\0';
    // Creating the report empties the file it names: never let that be the log.
    bool same = false;
    CheckFile(Files.IsSameFile(LogFileHandle(), name, &same), kPlaceReportIsLog);
    if (same) RunTimeError(5, kPlaceReportIsLog);
    // Nor the file that the console's own lines go to: they would land in it.
    CheckFile(Files.IsOutputFile(name, &same), kPlaceReportIsOutput);
    if (same) RunTimeError(5, kPlaceReportIsOutput);
    int handle = -1;
    int err = Files.Create(name, &handle);
    // A create makes the file itself, so "no such file" can only mean that a
    // directory on the way is missing: path not found.
    if (err == ENOENT) RunTimeError(3, kPlaceCreateReport);
    CheckFile(err, kPlaceCreateReport);
    bool to_terminal = false, regular = false;
    CheckFile(Files.IsTerminal(handle, &to_terminal), kPlaceReportIsTerminal);
    CheckFile(Files.IsRegularFile(handle, &regular), kPlaceReportIsRegular);
    // Its first byte must not land on the notice's line, in its colours.
    if (to_terminal) HandOverConsole();
    StartReportFile(handle, to_terminal, regular);
    const SearchSettings& s = Settings;
    WriteHeaderLine(" Fields to Use Search Routine : ");
    WriteHeaderLine(" From      : ", s.FromDate);
    WriteHeaderLine(" To        : ", s.ToDate);
    WriteHeaderLine(" User Name : ", s.UserName);
    WriteHeaderLine("------------------------------------------");
}

// The walk hands over the selected records of a block many at a time, so
// that neither it nor the line's putting together starts afresh for each.
void WriteSelectedRecordLines()
{
    constexpr size_t kAtOnce = 128;
    SelectedLines    found[kAtOnce];
    while (size_t count = ReadSelectedRecords(found, kAtOnce)) WriteRecordLines(found, count);
}

void CloseReport()
{
    SetBeforeEnd(nullptr);
    CloseReportFile();
}
