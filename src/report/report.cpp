// Report file: console notice, header, record lines, and the 128-byte blocks
// in which they reach the disk.
#include "report.h"

#include <array>
#include <bit>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "activitylog/activity_log.h"
#include "activitylog/record_lines.h"
#include "common/files.h"
#include "common/run_end.h"
#include "console/console.h"
#include "console/cp437.h"
#include "settings/search_settings.h"

namespace {

// The report is made of 128-byte blocks: a block is due when it is full and
// the last, shorter one at the close. A failed block ends the run at the
// statement during which it filled. On a regular file the full blocks are
// gathered and handed over many at a time, which leaves the same bytes on the
// disk; a pipe or a device gets each block as soon as it is full, since
// someone may be waiting for it there.
constexpr size_t kBlockSize = 128;
constexpr size_t kBatchBlocks = 512;
constexpr size_t kBatchSize = kBlockSize * kBatchBlocks;  // 64 KiB per write
// A record line is put together in the buffer behind what it holds; the room
// behind the batch takes the longest line with every piece copied at its full
// capacity.
constexpr size_t kLineRoom = 256;

struct ReportFile {
    int        Handle = -1;
    bool       ToTerminal = false;  // the report is shown on a terminal
    bool       AfterCr = false;     // on a terminal: the last byte sent was a CR
    char       Buffer[kBatchSize + kLineRoom];
    size_t     Used = 0;              // bytes in Buffer; below Limit between statements
    size_t     Full = 0;              // of them, in full blocks not yet written
    size_t     Limit = kBatchSize;    // full blocks are written when they reach this
    uint64_t   Written = 0;           // bytes before Buffer, all on the disk
    ErrorPlace Places[kBatchBlocks];  // the statement during which each held block filled
};
ReportFile Report;

// A report shown on a terminal must not let the log's bytes act on it: each
// byte goes out as its glyph, and only the report's own line ends stay CR LF.
// The log's lines end at a CR, so every CR is ours, and a LF is ours only
// right after one. A terminal is no regular file: it gets one block at a time.
int WriteGlyphs(const char* bytes, size_t count, size_t* written)
{
    char   glyphs[kBlockSize * 3];
    size_t length = 0;
    for (size_t i = 0; i < count; ++i) {
        const auto c = static_cast<uint8_t>(bytes[i]);
        if (c == '\r' || (c == '\n' && Report.AfterCr)) glyphs[length++] = static_cast<char>(c);
        else length += AppendGlyphUtf8(c, glyphs + length);
        Report.AfterCr = c == '\r';
    }
    size_t put = 0;
    int    err = Files.Write(Report.Handle, glyphs, length, &put);
    *written = put == length ? count : 0;
    return err;
}

// Ends the run for a write of count bytes from the buffer's start that took
// only written of them or failed: at the first block not wholly written, as
// if each block had been written alone. The rest is dropped.
[[noreturn]] void FailWrite(int err, size_t count, size_t written)
{
    size_t     block = (written < count ? written : count - 1) / kBlockSize;
    ErrorPlace place = Report.Places[block];
    // A Ctrl-C that stops a write before it starts ends the run as if it had
    // come just before the last block of it: the blocks before that one were
    // due earlier, so they stay held for the break's end to write.
    size_t keep = err == kFileBreak && written == 0 ? (count - 1) / kBlockSize * kBlockSize : 0;
    Report.Full = keep;
    Held.Count.store(keep, std::memory_order_release);
    Report.Used = keep;
    if (err != 0) CheckFile(err, place);
    RunTimeError(101, place);
}

// Writes the first count bytes of the buffer and moves the rest to its start.
void WriteFromBuffer(size_t count)
{
    size_t written = 0;
    assert((!Report.ToTerminal || count <= kBlockSize) && "a terminal gets one block at a time");
    int err = Report.ToTerminal ? WriteGlyphs(Report.Buffer, count, &written)
                                : Files.Write(Report.Handle, Report.Buffer, count, &written);
    if (err != 0 || written < count) FailWrite(err, count, written);
    // Nothing is held while the bytes move; then the offset is moved on.
    Report.Full = 0;
    Held.Count.store(0, std::memory_order_release);
    Report.Used -= count;
    std::memmove(Report.Buffer, Report.Buffer + count, Report.Used);
    Report.Written += count;
    Held.Start.store(Report.Written, std::memory_order_release);
}

// The block behind the full ones has just filled, during the statement at place.
void BlockFilled(ErrorPlace place)
{
    Report.Places[Report.Full / kBlockSize] = place;
    Report.Full += kBlockSize;
    Held.Count.store(Report.Full, std::memory_order_release);
    if (Report.Full == Report.Limit) WriteFromBuffer(Report.Full);
}

// Held full blocks go out before an early end: they would have been on the
// disk before anything that ends the run.
void WriteHeldBlocks()
{
    if (Report.Full > 0) WriteFromBuffer(Report.Full);
}

void WriteBytes(const char* bytes, size_t count, ErrorPlace place)
{
    while (count > 0) {
        size_t room = Report.Full + kBlockSize - Report.Used;
        size_t take = count < room ? count : room;
        std::memcpy(Report.Buffer + Report.Used, bytes, take);
        Report.Used += take;
        bytes += take;
        count -= take;
        if (Report.Used - Report.Full == kBlockSize) BlockFilled(place);
    }
}

template <size_t N>
void WriteText(const BoundedText<N>& t, ErrorPlace place)
{
    WriteBytes(t.Chars, t.Length, place);
}

void WriteText(const char* text, ErrorPlace place) { WriteBytes(text, std::strlen(text), place); }

void WriteLineEnd(ErrorPlace place) { WriteBytes("\r\n", 2, place); }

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
        char                   shown[sizeof typed.Chars];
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
    FlushScreen();  // the notice shows while a create or the walk takes long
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
    bool regular = false;
    CheckFile(Files.IsRegularFile(Report.Handle, &regular), kPlaceCreateReport);
    Report.Used = Report.Full = 0;
    Report.Written = 0;
    Report.Limit = regular && !Report.ToTerminal ? kBatchSize : kBlockSize;
    Held.Bytes = Report.Buffer;
    Held.Start.store(0);
    Held.Count.store(0);
    if (regular) Held.Handle.store(Report.Handle);
    SetBeforeEnd(WriteHeldBlocks);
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

// The line is put together right in the buffer behind what it holds: the
// same bytes in the same blocks as piece by piece, and a block that fills
// does so during this statement either way.
void WriteReportLine()
{
    const RecordTexts& t = Texts;
    // Every text at its longest and the 17 bytes between them: shorter than a
    // block, so a line fills one block at most.
    constexpr size_t kLongestLine = sizeof(t.LoginDateText.Chars) + sizeof(t.LoginTimeText.Chars) +
                                    sizeof(t.LoginAmPm.Chars) + sizeof(t.LogoffDateText.Chars) +
                                    sizeof(t.LogoffTimeText.Chars) + sizeof(t.LogoffAmPm.Chars) +
                                    sizeof(t.KindText.Chars) + sizeof(t.SpeedText.Chars) +
                                    sizeof(t.AnsiText.Chars) + sizeof(t.NameText.Chars) + 17;
    static_assert(kLongestLine <= kBlockSize && kLongestLine <= kLineRoom);
    char* const start = Report.Buffer + Report.Used;
    char*       at = start;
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
    Report.Used += static_cast<size_t>(at - start);
    if (Report.Used - Report.Full >= kBlockSize) BlockFilled(kPlaceWriteLine);
}

// ---- Usual records straight from their lines ----

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A yymmdd date, six characters at from, as mm/dd/yy: eight bytes moved in a register.
char* PutDate(char* at, const char* from)
{
    uint64_t d;
    std::memcpy(&d, from, sizeof d);
    if constexpr (std::endian::native == std::endian::big) d = __builtin_bswap64(d);
    const uint64_t kSlashes = uint64_t { '/' } << 16 | uint64_t { '/' } << 40;
    uint64_t       date = (d >> 16 & 0xFFFF) | (d >> 32 & 0xFFFF) << 24 | (d & 0xFFFF) << 48 | kSlashes;
    if constexpr (std::endian::native == std::endian::big) date = __builtin_bswap64(date);
    std::memcpy(at, &date, sizeof date);
    return at + sizeof date;
}

// Each two-digit hour on the 12-hour clock, as the eight bytes a time text
// begins and ends with: the hour's two characters and " am " or " pm ".
// Looked up rather than worked out, and with no branch on the hour: a log's
// times come in any order, so a branch would be guessed wrong.
struct ClockHour {
    char Digits[2];
    char Suffix[4];
};

constexpr std::array<ClockHour, 100> MakeClockHours()
{
    std::array<ClockHour, 100> hours = {};
    for (int h = 0; h < 100; ++h) {
        int        hour = h > 12 ? h - 12 : h == 0 ? 12 : h;
        ClockHour& c = hours[static_cast<size_t>(h)];
        c.Digits[0] = hour >= 10 ? static_cast<char>('0' + hour / 10) : ' ';
        c.Digits[1] = static_cast<char>('0' + hour % 10);
        c.Suffix[0] = ' ';
        c.Suffix[1] = h >= 12 ? 'p' : 'a';
        c.Suffix[2] = 'm';
        c.Suffix[3] = ' ';
    }
    return hours;
}

constexpr std::array<ClockHour, 100> kClockHours = MakeClockHours();

// hhmm at from, with a two-digit hour, on the 12-hour clock: " 9:05 pm ".
char* PutTime(char* at, const char* from)
{
    const ClockHour& h = kClockHours[static_cast<size_t>((from[0] - '0') * 10 + (from[1] - '0'))];
    std::memcpy(at, h.Digits, 2);
    at[2] = ':';
    at[3] = from[2];
    at[4] = from[3];
    std::memcpy(at + 5, h.Suffix, 4);
    return at + 9;
}

// The report's kind word of each byte as a kind code: "-" V, "+" I, "*" *,
// and 0 for any other byte, which keeps the text there was.
constexpr std::array<char, 256> MakeKindLetters()
{
    std::array<char, 256> letters = {};
    letters['-'] = 'V';
    letters['+'] = 'I';
    letters['*'] = '*';
    return letters;
}

constexpr std::array<char, 256> kKindLetters = MakeKindLetters();

// The kind text after a record with this kind code, chosen without a branch.
void KeepKindText(char code)
{
    char             letter = kKindLetters[static_cast<uint8_t>(code)];
    BoundedText<20>& kind = Texts.KindText;
    kind.Chars[0] = letter != 0 ? letter : kind.Chars[0];
    kind.Length = letter != 0 ? uint8_t { 1 } : kind.Length;
}

// The record line of the usual record, put together at at straight from its
// kept lines, as DecodeRecord (report wording) and WriteReportLine make it:
// both lines long enough for every field but the name, and both hours two
// digits. Of the decoded texts only those a later record can repeat (the
// kind and ANSI texts) are kept up to date. False for any other record.
bool PutUsualRecordLine(const FoundRecord& found, char** at_end)
{
    const KeptLineAt& first = found.First;
    const KeptLineAt& second = found.Second;
    const char*       f = first.Bytes;
    const char*       s = second.Bytes;
    if (first.Length < 18 || second.Length < 13 || !IsDigit(f[9]) || !IsDigit(f[10]) || !IsDigit(s[9]) ||
        !IsDigit(s[10]) || (f[0] != 'Y' && f[0] != 'N'))
        return false;
    RecordTexts& t = Texts;
    KeepKindText(found.CarriedKind);  // of the records in the window passed on the way
    KeepKindText(f[17]);
    static const char kAnsiTexts[2][4] = { "NO ", "YES" };
    std::memcpy(t.AnsiText.Chars, kAnsiTexts[f[0] == 'Y'], 3);
    t.AnsiText.Length = 3;
    char* at = *at_end;
    at = PutDate(at, f + 2);
    *at++ = '[';
    at = PutTime(at, f + 9);
    std::memcpy(at, "] - ", 4);
    at = PutDate(at + 4, s + 2);
    *at++ = '[';
    at = PutTime(at, s + 9);
    at = Put(at, "] ");
    at = Put(at, t.KindText);
    at = Put(at, " = ");
    // The speed and "00", or for exactly " L" the local-entry word, chosen
    // as four bytes in a register.
    uint32_t   speed, local, zeros;
    const char digits[4] = { f[14], f[15], '0', '0' };
    std::memcpy(&speed, digits, 4);
    std::memcpy(&local, "LOC!", 4);
    std::memcpy(&zeros, " L00", 4);
    speed = speed == zeros ? local : speed;
    std::memcpy(at, &speed, 4);
    at = Put(at + 4, " <");
    std::memcpy(at, t.AnsiText.Chars, 3);
    at = Put(at + 3, "> ");
    constexpr size_t kNameWidth = sizeof(Texts.NameText.Chars);
    static_assert(19 + kNameWidth <= sizeof(KeptLine {}.Chars));
    std::memcpy(at, f + 19, kNameWidth);
    size_t name = first.Length > 19 ? first.Length - 19u : 0;
    at = Put(at + (name < kNameWidth ? name : kNameWidth), "\r\n");
    *at_end = at;
    return true;
}

}  // namespace

void WriteSelectedRecordLine()
{
    char* const start = Report.Buffer + Report.Used;
    char*       at = start;
    if (!PutUsualRecordLine(Found, &at)) {
        DecodeSelectedRecord(TextVocabulary::Report);
        WriteReportLine();
        return;
    }
    Report.Used += static_cast<size_t>(at - start);
    if (Report.Used - Report.Full >= kBlockSize) BlockFilled(kPlaceWriteLine);
}

void WriteFullReportBlocks()
{
    if (Report.Handle >= 0) WriteHeldBlocks();
}

// The held full blocks and the last, shorter block go out in one write.
void CloseReport()
{
    if (Report.Handle < 0) return;
    SetBeforeEnd(nullptr);
    if (Report.Used > Report.Full) Report.Places[Report.Full / kBlockSize] = kPlaceCloseReport;
    if (Report.Used > 0) WriteFromBuffer(Report.Used);
    Held.Handle.store(-1);
    Files.Close(Report.Handle);  // only a failure to write the rest counts
    Report.Handle = -1;
}

void ResetReport()
{
    Held.Handle.store(-1);
    Held.Count.store(0);
    SetBeforeEnd(nullptr);
    Report.Handle = -1;
    Report.ToTerminal = Report.AfterCr = false;
    Report.Used = Report.Full = 0;
    Report.Written = 0;
    Report.Limit = kBatchSize;
}
