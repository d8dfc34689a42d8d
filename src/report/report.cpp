// Report file: console notice, header, record lines, and the 128-byte buffer
// through which they reach the disk.
#include "report.h"

#include <cerrno>
#include <cstring>

#include "activitylog/activity_log.h"
#include "common/files.h"
#include "console/console.h"
#include "console/cp437.h"
#include "common/run_end.h"
#include "settings/search_settings.h"

namespace {

constexpr size_t kBlockSize = 128;
// A record line is put together in the buffer behind what it holds; the room
// behind the block takes the longest line with every piece copied at its full
// capacity. Only the first kBlockSize bytes ever form a block.
constexpr size_t kLineRoom = 256;

struct ReportFile {
    int    Handle = -1;
    bool   ToTerminal = false;   // the report is shown on a terminal
    bool   AfterCr = false;      // on a terminal: the last byte sent was a CR
    char   Buffer[kBlockSize + kLineRoom];
    size_t Used = 0;   // below kBlockSize between statements
};
ReportFile Report;

// A report shown on a terminal must not let the log's bytes act on it: each
// byte goes out as its glyph, and only the report's own line ends stay CR LF.
// The log's lines end at a CR, so every CR is ours, and a LF is ours only
// right after one.
int WriteGlyphs(const char* bytes, size_t count, size_t* written)
{
    char glyphs[kBlockSize * 3];
    size_t length = 0;
    for (size_t i = 0; i < count; ++i) {
        const auto c = static_cast<uint8_t>(bytes[i]);
        if (c == '\r' || (c == '\n' && Report.AfterCr))
            glyphs[length++] = static_cast<char>(c);
        else
            length += AppendGlyphUtf8(c, glyphs + length);
        Report.AfterCr = c == '\r';
    }
    size_t put = 0;
    int err = Files.Write(Report.Handle, glyphs, length, &put);
    *written = put == length ? count : 0;
    return err;
}

void WriteBlock(size_t count, ErrorPlace place)
{
    size_t written = 0;
    int err = Report.ToTerminal ? WriteGlyphs(Report.Buffer, count, &written)
                                : Files.Write(Report.Handle, Report.Buffer, count, &written);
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
        std::memcpy(Report.Buffer + Report.Used, bytes, take);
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

// Each piece of a record line is copied at its full capacity, with one
// fixed-size copy, and only its length counts.
template <size_t N>
char* Put(char* at, const BoundedText<N>& t)
{
    std::memcpy(at, t.Chars, N);
    return at + t.Length;
}

template <size_t M>
char* Put(char* at, const char (&text)[M])
{
    std::memcpy(at, text, M - 1);
    return at + (M - 1);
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
    if (CommandLineInUtf8) {
        // The name is a Unix file name as typed: shown as its characters.
        const BoundedText<40>& typed = Settings.ReportName;
        char shown[sizeof typed.Chars];
        PutGlyphs(shown, Cp437FromUtf8(typed.Chars, typed.Length, shown, sizeof shown, '?'));
    } else {
        PutGlyphs(Settings.ReportName);
    }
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
    // Nor the file that the console's own lines go to: they would land in it.
    CheckFile(Files.IsOutputFile(name, &same), kPlaceReportIsOutput);
    if (same) RunTimeError(5, kPlaceReportIsOutput);
    int err = Files.Create(name, &Report.Handle);
    // A create makes the file itself, so "no such file" can only mean that a
    // directory on the way is missing: path not found.
    if (err == ENOENT) RunTimeError(3, kPlaceCreateReport);
    CheckFile(err, kPlaceCreateReport);
    CheckFile(Files.IsTerminal(Report.Handle, &Report.ToTerminal), kPlaceCreateReport);
    Report.AfterCr = false;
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

// The line is put together right in the buffer and then its full blocks go
// out: the same bytes reach the disk in the same blocks as piece by piece,
// and a failed block ends the run at this statement either way.
void WriteReportLine()
{
    const RecordTexts& t = Texts;
    // Every text at its longest and the 17 bytes between them: shorter than a
    // block, so a line fills one block at most.
    constexpr size_t kLongestLine = sizeof(t.LoginDateText.Chars) + sizeof(t.LoginTimeText.Chars) +
        sizeof(t.LoginAmPm.Chars) + sizeof(t.LogoffDateText.Chars) + sizeof(t.LogoffTimeText.Chars) +
        sizeof(t.LogoffAmPm.Chars) + sizeof(t.KindText.Chars) + sizeof(t.SpeedText.Chars) +
        sizeof(t.AnsiText.Chars) + sizeof(t.NameText.Chars) + 17;
    static_assert(kLongestLine <= kBlockSize && kLongestLine <= kLineRoom);
    char* const start = Report.Buffer + Report.Used;
    char* at = start;
    at = Put(at, t.LoginDateText);
    at = Put(at, "[");
    at = Put(at, t.LoginTimeText);
    at = Put(at, t.LoginAmPm);
    at = Put(at, "] - ");
    at = Put(at, t.LogoffDateText);
    at = Put(at, "[");
    at = Put(at, t.LogoffTimeText);
    at = Put(at, t.LogoffAmPm);
    at = Put(at, "] ");
    at = Put(at, t.KindText);
    at = Put(at, " = ");
    at = Put(at, t.SpeedText);
    at = Put(at, " <");
    at = Put(at, t.AnsiText);
    at = Put(at, "> ");
    at = Put(at, t.NameText);
    at = Put(at, "\r\n");
    size_t used = Report.Used + static_cast<size_t>(at - start);
    if (used >= kBlockSize) {
        WriteBlock(kBlockSize, kPlaceWriteLine);
        used -= kBlockSize;
        std::memmove(Report.Buffer, Report.Buffer + kBlockSize, used);
    }
    Report.Used = used;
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
