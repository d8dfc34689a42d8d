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
#include "common/processor_ways.h"
#include "common/run_end.h"
#include "common/system_text.h"
#include "console/console.h"
#include "console/cp437.h"
#include "settings/search_settings.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SESRV_SHUFFLED_LINES 1
#define SESRV_SSSE3 __attribute__((target("ssse3")))
#endif

namespace {

// The report is made of 128-byte blocks: a block is due when it is full and
// the last, shorter one at the close. A failed block ends the run at the
// statement during which it filled. On a regular file the full blocks are
// gathered and handed over many at a time, which leaves the same bytes on the
// disk; a pipe or a device gets each block as soon as it is full, since
// someone may be waiting for it there.
constexpr size_t kBlockSize = 128;
constexpr size_t kBatchSize = kReportBatchBytes;
static_assert(kBatchSize >= kBlockSize && kBatchSize % kBlockSize == 0,
              "a batch is a whole number of blocks");
constexpr size_t kBatchBlocks = kBatchSize / kBlockSize;
// A record line is put together in the buffer behind what it holds; the room
// behind the batch takes the longest line with every piece copied at its full
// capacity.
constexpr size_t kLineRoom = 256;

struct ReportFile {
    int        Handle = -1;
    bool       ToTerminal = false;  // the report is shown on a terminal
    bool       Utf8 = true;         // on a terminal: glyphs in UTF-8, else as ASCII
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
        else length += AppendGlyph(c, glyphs + length, Report.Utf8);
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
// Out of line: the loops that fill the buffer call it seldom.
[[gnu::noinline]] void WriteFromBuffer(size_t count)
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
    // Its first byte must not land on the notice's line, in its colours.
    if (Report.ToTerminal) HandOverConsole();
    Report.AfterCr = false;
    Report.Utf8 = !Report.ToTerminal || LocaleIsUtf8();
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

// Words of bytes in the order they lie in memory, whatever the processor's.
uint64_t LoadWord(const char* from)
{
    uint64_t w;
    std::memcpy(&w, from, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
}

void StoreWord(char* at, uint64_t w)
{
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    std::memcpy(at, &w, sizeof w);
}

uint32_t LoadPair(const char* from)
{
    return static_cast<uint8_t>(from[0]) | static_cast<uint8_t>(from[1]) << 8;
}

// Eight bytes as a word, the first lowest.
constexpr uint64_t Bytes8(const char (&text)[9])
{
    uint64_t w = 0;
    for (int i = 7; i >= 0; --i) w = w << 8 | static_cast<uint8_t>(text[i]);
    return w;
}

// A yymmdd date, six characters at from, as mm/dd/yy.
uint64_t DateWord(const char* from)
{
    const uint64_t d = LoadWord(from);
    return (d >> 16 & 0xFFFF) | (d >> 32 & 0xFFFF) << 24 | (d & 0xFFFF) << 48 | Bytes8("\0\0/\0\0/\0\0");
}

// Each two-digit hour on the 12-hour clock as the eight bytes from the "["
// in front of a time text: "[", the hour's two characters, ":", room for
// the minutes, " " and the "a" or "p" of " am " or " pm ". Looked up rather
// than worked out, and with no branch on the hour: a log's times come in any
// order, so a branch would be guessed wrong.
constexpr std::array<uint64_t, 100> MakeClockHours()
{
    std::array<uint64_t, 100> hours = {};
    for (int h = 0; h < 100; ++h) {
        int  hour = h > 12 ? h - 12 : h == 0 ? 12 : h;
        char text[9] = "[  :\0\0 a";
        text[1] = hour >= 10 ? static_cast<char>('0' + hour / 10) : ' ';
        text[2] = static_cast<char>('0' + hour % 10);
        text[7] = h >= 12 ? 'p' : 'a';
        hours[static_cast<size_t>(h)] = Bytes8(text);
    }
    return hours;
}

constexpr std::array<uint64_t, 100> kClockHours = MakeClockHours();

// The hour of the hhmm at from, whose hour is two digits.
size_t Hour(const char* from)
{
    const uint32_t hour = LoadPair(from);
    return (hour & 0xFF) * 10 + (hour >> 8) - '0' * 11;
}

// "[hh:mm a" of the hhmm at from, whose hour is two digits.
uint64_t TimeWord(const char* from)
{
    return kClockHours[Hour(from)] | static_cast<uint64_t>(LoadPair(from + 2)) << 32;
}

// "mm/dd/yy[hh:mm a" at at, of the yymmdd and hhmm in columns 3-8 and 10-13
// of a record's line (its first and its second alike), whose hour is two
// digits. At least 18 bytes of the line must be readable.
void PutDateTime(char* at, const char* line)
{
    StoreWord(at, DateWord(line + 2));
    StoreWord(at + 8, TimeWord(line + 9));
}

#if SESRV_SHUFFLED_LINES
// The same with one shuffle of the line's bytes, where the processor has it.
SESRV_SSSE3 void PutDateTimeShuffled(char* at, const char* line)
{
    const __m128i columns = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 2));  // columns 3-18
    const __m128i order = _mm_setr_epi8(2, 3, -1, 4, 5, -1, 0, 1, -1, -1, -1, -1, 9, 10, -1, -1);
    const __m128i fixed = _mm_set_epi64x(static_cast<long long>(kClockHours[Hour(line + 9)]),
                                         static_cast<long long>(Bytes8("\0\0/\0\0/\0\0")));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_or_si128(_mm_shuffle_epi8(columns, order), fixed));
}
#endif

// The four bytes at from are digits.
bool AreDigits(uint32_t w)
{
    return ((w & 0xF0F0F0F0u) == 0x30303030u) & (((w + 0x06060606u) & 0xF0F0F0F0u) == 0x30303030u);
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

// The texts a later record can repeat, as the lines are put together: the
// kind text (a word of the report's vocabulary is one letter, so it is that
// letter and a length of 0 or 1) and the ANSI flag of the last line put
// together (0: Texts holds it already). They stay in registers and go back
// to Texts before the decoder or anything else may look.
struct RepeatedTexts {
    char    KindLetter;
    uint8_t KindLength;
    char    Ansi;
};

RepeatedTexts TakeRepeatedTexts()
{
    return RepeatedTexts { Texts.KindText.Chars[0], Texts.KindText.Length, 0 };
}

void KeepRepeatedTexts(const RepeatedTexts& texts)
{
    Texts.KindText.Chars[0] = texts.KindLetter;
    Texts.KindText.Length = texts.KindLength;
    if (texts.Ansi != 0) {
        std::memcpy(Texts.AnsiText.Chars, texts.Ansi == 'Y' ? "YES" : "NO ", 3);
        Texts.AnsiText.Length = 3;
    }
}

// The record line of the usual record, put together at at straight from its
// lines, as DecodeRecord (report wording) and WriteReportLine make it, and
// its length; 0 for any other record, which the decoder must take. Usual:
// both lines long enough for every field but the name, both hours two
// digits, and a kind text of one letter or none. Of the decoded texts only
// those a later record can repeat are kept up to date, in repeated.
//
//   0        8         18  22       30         40 42 (one letter or none)
//   mm/dd/yy[hh:mm am ] - mm/dd/yy[hh:mm pm ] K = 2400 <YES> NAME\r\n
template <void (*put_date_time)(char*, const char*)>
[[gnu::always_inline]] inline size_t PutUsualRecordLine(const SelectedLines& found, RepeatedTexts& repeated,
                                                        char* at)
{
    const char*  f = found.First.Bytes;
    const char*  s = found.Second.Bytes;
    const size_t first_length = found.First.Length;
    const char   carried = kKindLetters[static_cast<uint8_t>(found.CarriedKind)];
    const char   own = kKindLetters[static_cast<uint8_t>(f[17])];
    const bool   yes = f[0] == 'Y';
    // The kind code carried over first, then the record's own.
    const char    letter = own != 0 ? own : carried != 0 ? carried : repeated.KindLetter;
    const uint8_t length = (own | carried) != 0 ? uint8_t { 1 } : repeated.KindLength;
    const bool    usual = (first_length >= 18) & (found.Second.Length >= 13) &
                       AreDigits(LoadPair(f + 9) | LoadPair(s + 9) << 16) & (yes | (f[0] == 'N')) &
                       (length <= 1);
    if (!usual) return 0;
    repeated = RepeatedTexts { letter, length, f[0] };
    // Stored in order, each store wider than its piece where the next one
    // writes over the rest.
    put_date_time(at, f);
    StoreWord(at + 16, Bytes8("m ] -   "));
    put_date_time(at + 22, s);
    StoreWord(at + 38, Bytes8("m ] \0\0\0\0"));
    at[42] = letter;
    char* const tail = at + 42 + length;
    // The speed and "00", or for exactly " L" the local-entry word.
    uint64_t speed = LoadPair(f + 14) | 0x30300000u;
    speed = speed == Bytes8(" L00\0\0\0\0") ? Bytes8("LOC!\0\0\0\0") : speed;
    StoreWord(tail, Bytes8(" = \0\0\0\0 ") | speed << 24);
    StoreWord(tail + 8, yes ? Bytes8("<YES>   ") : Bytes8("<NO >   "));
    tail[13] = ' ';
    constexpr size_t kNameWidth = sizeof(Texts.NameText.Chars);
    static_assert(19 + 24 <= sizeof(KeptLine {}.Chars) && kNameWidth == 23);
    std::memcpy(tail + 14, f + 19, 24);
    size_t name = first_length > 19 ? first_length - 19u : 0;
    name = name < kNameWidth ? name : kNameWidth;
    std::memcpy(tail + 14 + name, "\r\n", 2);
    return static_cast<size_t>(tail + 16 + name - at);
}

// The blocks from placed to full filled during record lines.
void PlaceLineBlocks(size_t placed, size_t full)
{
    for (size_t block = placed / kBlockSize; block < full / kBlockSize; ++block)
        Report.Places[block] = kPlaceWriteLine;
}

// The line of a record that is not the usual one, through the decoder.
[[gnu::noinline]] void WriteDecodedLine(const SelectedLines& found)
{
    StopAtRecord(found);
    DecodeSelectedRecord(TextVocabulary::Report);
    WriteReportLine();
}

// Writes the lines of count selected records: the usual record in one pass,
// any other through the decoder. Between calls out, the buffer's fill and
// the repeated texts stay in registers, and the places of the blocks that
// fill wait for them.
template <void (*put_date_time)(char*, const char*)>
[[gnu::always_inline]] inline void WriteLines(const SelectedLines* found, size_t count)
{
    RepeatedTexts repeated = TakeRepeatedTexts();
    char* const   buffer = Report.Buffer;
    const size_t  limit = Report.Limit;
    size_t        used = Report.Used;
    size_t        full = Report.Full;
    size_t        placed = full;  // the blocks below have their places
    for (size_t i = 0; i < count; ++i) {
        size_t length = PutUsualRecordLine<put_date_time>(found[i], repeated, buffer + used);
        if (length == 0) {
            KeepRepeatedTexts(repeated);
            PlaceLineBlocks(placed, full);
            Report.Used = used;
            Report.Full = full;
            WriteDecodedLine(found[i]);
            repeated = TakeRepeatedTexts();
            used = Report.Used;
            placed = full = Report.Full;
            continue;
        }
        // A line fills one block at most, and one does so about every other
        // line, in no order a branch could guess: so the full count moves on
        // by arithmetic.
        used += length;
        full += static_cast<size_t>(used - full >= kBlockSize) * kBlockSize;
        Held.Count.store(full, std::memory_order_release);
        if (full == limit) {
            PlaceLineBlocks(placed, full);
            Report.Used = used;
            Report.Full = full;
            WriteFromBuffer(full);
            used = Report.Used;
            placed = full = Report.Full;
        }
    }
    KeepRepeatedTexts(repeated);
    PlaceLineBlocks(placed, full);
    Report.Used = used;
    Report.Full = full;
}

// Flattened, so that each way's pieces are put together inside the loop.
__attribute__((flatten)) void WriteLinesInWords(const SelectedLines* found, size_t count)
{
    WriteLines<PutDateTime>(found, count);
}

#if SESRV_SHUFFLED_LINES
SESRV_SSSE3 __attribute__((flatten)) void WriteLinesShuffled(const SelectedLines* found, size_t count)
{
    WriteLines<PutDateTimeShuffled>(found, count);
}
#endif

ProcessorWays<void (*)(const SelectedLines*, size_t), 2> LineWriters;

// Found once, at the first line or test that asks.
void FindLineWriters()
{
    if (LineWriters.Chosen != nullptr) return;
    AddWay(LineWriters, WriteLinesInWords);
#if SESRV_SHUFFLED_LINES
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3")) AddWay(LineWriters, WriteLinesShuffled);
#endif
}

void WriteLinesOfRecords(const SelectedLines* found, size_t count)
{
    FindLineWriters();
    LineWriters.Chosen(found, count);
}

}  // namespace

void WriteSelectedRecordLine()
{
    const SelectedLines found { Found.First, Found.Second, Found.CarriedKind };
    WriteLinesOfRecords(&found, 1);
}

// The walk hands over the selected records of a block many at a time, so
// that neither it nor the line's putting together starts afresh for each.
void WriteSelectedRecordLines()
{
    constexpr size_t kAtOnce = 128;
    SelectedLines    found[kAtOnce];
    while (size_t count = ReadSelectedRecords(found, kAtOnce)) WriteLinesOfRecords(found, count);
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
    // As a fresh run has them: a block whose place was never noted must not
    // pass for one that was.
    for (ErrorPlace& place : Report.Places) place = ErrorPlace {};
}

int ReportLineWriterCount()
{
    FindLineWriters();
    return LineWriters.Count;
}

void UseReportLineWriter(int which)
{
    FindLineWriters();
    ChooseWay(LineWriters, which);
}
