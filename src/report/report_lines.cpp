// Report lines: WriteReportLine from the decoded texts, WriteRecordLines
// straight from the log's lines where it can, ReportLineWriters,
// UseReportLineWriter.
//
// ---- Decoded records ---- ---- Usual records straight from their lines ----
#include "report/report_lines.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "activitylog/activity_log.h"
#include "report/report_file.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SESRV_SHUFFLED_LINES 1
#define SESRV_SSSE3 __attribute__((target("ssse3")))
#endif

// ---- Decoded records ----

namespace {

// Each piece of a record line is copied at its full capacity, with one
// fixed-size copy, and only its length counts.
template <size_t N>
char* AppendPiece(char* at, const BoundedText<N>& t)
{
    std::memcpy(at, t.Chars, N);
    return at + t.Length;
}

template <size_t M>
char* AppendPiece(char* at, const char (&text)[M])
{
    std::memcpy(at, text, M - 1);
    return at + (M - 1);
}

}  // namespace

// The line is put together right in the buffer behind what it holds: the
// same bytes in the same blocks as piece by piece, and a block that fills
// does so during this statement either way.
void WriteReportLine()
{
    const RecordTexts& t = Texts;
    // Every text at its longest and the 17 bytes between them: no longer than
    // the door takes, and each piece copied at its capacity stays in the room.
    constexpr size_t kLongestLine = sizeof(t.LoginDateText.Chars) + sizeof(t.LoginTimeText.Chars) +
                                    sizeof(t.LoginAmPm.Chars) + sizeof(t.LogoffDateText.Chars) +
                                    sizeof(t.LogoffTimeText.Chars) + sizeof(t.LogoffAmPm.Chars) +
                                    sizeof(t.KindText.Chars) + sizeof(t.SpeedText.Chars) +
                                    sizeof(t.AnsiText.Chars) + sizeof(t.NameText.Chars) + 17;
    static_assert(kLongestLine <= kLongestReportLine && kLongestLine <= kReportLineRoom);
    char* at = ReserveLine();
    at = AppendPiece(at, t.LoginDateText);
    at = AppendPiece(at, "[");
    at = AppendPiece(at, t.LoginTimeText);
    at = AppendPiece(at, t.LoginAmPm);
    at = AppendPiece(at, "] - ");
    at = AppendPiece(at, t.LogoffDateText);
    at = AppendPiece(at, "[");
    at = AppendPiece(at, t.LogoffTimeText);
    at = AppendPiece(at, t.LogoffAmPm);
    at = AppendPiece(at, "] ");
    at = AppendPiece(at, t.KindText);
    at = AppendPiece(at, " = ");
    at = AppendPiece(at, t.SpeedText);
    at = AppendPiece(at, " <");
    at = AppendPiece(at, t.AnsiText);
    at = AppendPiece(at, "> ");
    at = AppendPiece(at, t.NameText);
    at = AppendPiece(at, "\r\n");
    CommitLine(at, kPlaceWriteLine);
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

// Eight bytes of text as a word, the first lowest.
constexpr uint64_t WordOfBytes(const char (&text)[9])
{
    uint64_t w = 0;
    for (int i = 7; i >= 0; --i) w = w << 8 | static_cast<uint8_t>(text[i]);
    return w;
}

// A yymmdd date, six characters at from, as mm/dd/yy.
uint64_t DateWord(const char* from)
{
    const uint64_t d = LoadWord(from);
    return (d >> 16 & 0xFFFF) | (d >> 32 & 0xFFFF) << 24 | (d & 0xFFFF) << 48 | WordOfBytes("\0\0/\0\0/\0\0");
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
        hours[static_cast<size_t>(h)] = WordOfBytes(text);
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

// A record's first line and its second have their date and time in the
// same columns.
static_assert(kLoginDateColumns.First == kLogoffDateColumns.First &&
              kLoginTimeColumns.First == kLogoffTimeColumns.First);
constexpr size_t kDateAt = kLoginDateColumns.Offset();
constexpr size_t kTimeAt = kLoginTimeColumns.Offset();
static_assert(kLoginDateColumns.Width == 6 && kLoginTimeColumns.Width == 4 && kTimeAt >= kDateAt + 6);

// "mm/dd/yy[hh:mm a" at at, of the yymmdd and hhmm of a record's line (its
// first and its second alike), whose hour is two digits. At least
// kTimeAt + 8 bytes of the line must be readable.
void PutDateTime(char* at, const char* line)
{
    StoreWord(at, DateWord(line + kDateAt));
    StoreWord(at + 8, TimeWord(line + kTimeAt));
}

#if SESRV_SHUFFLED_LINES
// The same with one shuffle of the line's bytes, where the processor has it.
SESRV_SSSE3 void PutDateTimeShuffled(char* at, const char* line)
{
    // The 16 bytes from the date's first on: yymmdd, and the minutes of the time.
    constexpr char kMinutes = static_cast<char>(kTimeAt - kDateAt + 2);
    static_assert(kMinutes + 1 < 16);
    const __m128i columns = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + kDateAt));
    const __m128i order = _mm_setr_epi8(2, 3, -1, 4, 5, -1, 0, 1, -1, -1, -1, -1, kMinutes, kMinutes + 1, -1,
                                        -1);
    const __m128i fixed = _mm_set_epi64x(static_cast<long long>(kClockHours[Hour(line + kTimeAt)]),
                                         static_cast<long long>(WordOfBytes("\0\0/\0\0/\0\0")));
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
    constexpr size_t kFlagAt = kAnsiFlagColumns.Offset();
    constexpr size_t kSpeedAt = kSpeedColumns.Offset();
    constexpr size_t kNameAt = kNameColumns.Offset();
    constexpr size_t kKindAt = kKindColumns.Offset();
    // Long enough for every field but the name.
    constexpr size_t kFirstEnd = kKindColumns.End(), kSecondEnd = kLogoffTimeColumns.End();
    static_assert(kSpeedColumns.Width == 2 && kKindColumns.Width == 1);
    const char*  f = found.First.Bytes;
    const char*  s = found.Second.Bytes;
    const size_t first_length = found.First.Length;
    const char   carried = kKindLetters[static_cast<uint8_t>(found.CarriedKind)];
    const char   own = kKindLetters[static_cast<uint8_t>(f[kKindAt])];
    const bool   yes = f[kFlagAt] == kAnsiYes;
    // The kind code carried over first, then the record's own.
    const char    letter = own != 0 ? own : carried != 0 ? carried : repeated.KindLetter;
    const uint8_t length = (own | carried) != 0 ? uint8_t { 1 } : repeated.KindLength;
    const bool    usual = (first_length >= kFirstEnd) & (found.Second.Length >= kSecondEnd) &
                       AreDigits(LoadPair(f + kTimeAt) | LoadPair(s + kTimeAt) << 16) &
                       (yes | (f[kFlagAt] == kAnsiNo)) & (length <= 1);
    if (!usual) return 0;
    repeated = RepeatedTexts { letter, length, f[kFlagAt] };
    // Stored in order, each store wider than its piece where the next one
    // writes over the rest.
    put_date_time(at, f);
    StoreWord(at + 16, WordOfBytes("m ] -   "));
    put_date_time(at + 22, s);
    StoreWord(at + 38, WordOfBytes("m ] \0\0\0\0"));
    at[42] = letter;
    char* const tail = at + 42 + length;
    // The speed and "00", or for exactly " L" the local-entry word.
    uint64_t speed = LoadPair(f + kSpeedAt) | 0x30300000u;
    speed = speed == WordOfBytes(" L00\0\0\0\0") ? WordOfBytes("LOC!\0\0\0\0") : speed;
    StoreWord(tail, WordOfBytes(" = \0\0\0\0 ") | speed << 24);
    StoreWord(tail + 8, yes ? WordOfBytes("<YES>   ") : WordOfBytes("<NO >   "));
    tail[13] = ' ';
    constexpr size_t kNameWidth = sizeof(Texts.NameText.Chars);
    static_assert(kNameAt + 24 <= sizeof(KeptLine {}.Chars) && kNameWidth == kNameColumns.Width);
    std::memcpy(tail + 14, f + kNameAt, 24);
    size_t name = first_length > kNameAt ? first_length - kNameAt : 0;
    name = name < kNameWidth ? name : kNameWidth;
    std::memcpy(tail + 14 + name, "\r\n", 2);
    return static_cast<size_t>(tail + 16 + name - at);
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
// the repeated texts stay in registers.
template <void (*put_date_time)(char*, const char*)>
[[gnu::always_inline]] inline void WriteLines(const SelectedLines* found, size_t count)
{
    RepeatedTexts repeated = TakeRepeatedTexts();
    LineRun       run = StartLineRun(kPlaceWriteLine);
    for (size_t i = 0; i < count; ++i) {
        char*  at = ReserveLine(run);
        size_t length = PutUsualRecordLine<put_date_time>(found[i], repeated, at);
        if (length == 0) {
            KeepRepeatedTexts(repeated);
            EndLineRun(run);
            WriteDecodedLine(found[i]);
            repeated = TakeRepeatedTexts();
            run = StartLineRun(kPlaceWriteLine);
            continue;
        }
        CommitLine(run, at + length);
    }
    KeepRepeatedTexts(repeated);
    EndLineRun(run);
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

LineWriterWays LineWriters;

// Found once, at the first line or test that asks.
void FindLineWriters()
{
    if (LineWriters.Count != 0) return;
    AddWidestVariant(LineWriters, WriteLinesInWords, "8-byte words");
#if SESRV_SHUFFLED_LINES
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3")) AddWidestVariant(LineWriters, WriteLinesShuffled, "SSSE3");
#endif
}

}  // namespace

void WriteRecordLines(const SelectedLines* found, size_t count)
{
    FindLineWriters();
    TakeChosenVariant(LineWriters)(found, count);
}

const LineWriterWays& ReportLineWriters()
{
    FindLineWriters();
    return LineWriters;
}

void UseReportLineWriter(int which)
{
    FindLineWriters();
    ChooseVariant(LineWriters, which);
}
