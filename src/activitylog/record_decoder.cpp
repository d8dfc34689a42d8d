// Activity log records: Record, Texts, TwelveHourTime, DecodeRecord,
// DecodeSelectedRecord.
//
// ---- Words of the two vocabularies ---- ---- Numbers ---- ---- Decoding ----
#include "activitylog/record_lines.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Each from a cache line's start, wherever the globals around them lie: the
// decoder's fixed-size copies into them then never straddle two lines, which
// costs a sixth of a decode when they do.
alignas(64) LogRecord Record;
alignas(64) RecordTexts Texts;

namespace {

// ---- Words of the two vocabularies ----

// A word padded to 16 bytes, so that it is stored with one fixed-size copy.
struct Word {
    char    Chars[16];
    uint8_t Length;
};

constexpr Word MakeWord(std::string_view text)
{
    Word w = {};
    for (size_t i = 0; i < text.size(); ++i) w.Chars[i] = text[i];
    w.Length = static_cast<uint8_t>(text.size());
    return w;
}

struct Vocabulary {
    Word LocalEntry;
    Word Visible;
    Word Invisible;
    Word NewUser;
};

constexpr Vocabulary kScreenWords = {
    MakeWord("LOCAL ENTRY"),
    MakeWord("VISIBLE   LOGIN "),
    MakeWord("INVISIBLE LOGIN "),
    MakeWord("*NEW USER LOGIN*"),
};
constexpr Vocabulary kReportWords = { MakeWord("LOC!"), MakeWord("V"), MakeWord("I"), MakeWord("*") };

const Vocabulary& WordsOf(TextVocabulary vocabulary)
{
    return vocabulary == TextVocabulary::Screen ? kScreenWords : kReportWords;
}

// Words go into texts of at least 12 bytes; a longer word than fits is cut.
template <size_t N>
void StoreWord(BoundedText<N>& text, const Word& word)
{
    static_assert(N >= 12);
    constexpr size_t kCopied = N < sizeof(word.Chars) ? N : sizeof(word.Chars);
    std::memcpy(text.Chars, word.Chars, kCopied);
    text.Length = word.Length < kCopied ? word.Length : static_cast<uint8_t>(kCopied);
}

// The columns of line, as a field: one fixed copy, whatever lies past the
// line's end falling past the field's length. This is StoreSlice(field,
// line, kColumns.First, kColumns.Width) for a field of that width or more.
template <LineColumns kColumns, size_t N, size_t M>
void CutColumns(BoundedText<N>& field, const BoundedText<M>& line)
{
    constexpr size_t kAt = kColumns.Offset(), kWidth = kColumns.Width;
    static_assert(kColumns.First >= 1 && kWidth <= N && kColumns.End() <= M);
    std::memcpy(field.Chars, line.Chars + kAt, kWidth);
    size_t have = line.Length > kAt ? line.Length - kAt : 0;
    field.Length = static_cast<uint8_t>(have < kWidth ? have : kWidth);
}

// yymmdd as mm/dd/yy; short dates give short pieces.
template <size_t N, size_t M>
void StoreDateText(BoundedText<N>& text, const BoundedText<M>& yymmdd)
{
    static_assert(N >= 8 && M >= 8);
    if (yymmdd.Length == 6) {
        // The usual case, put together in a register: yy mm dd, two bytes
        // each, moved to mm/dd/yy.
        uint64_t d;
        std::memcpy(&d, yymmdd.Chars, sizeof(d));
        if constexpr (std::endian::native == std::endian::big) d = __builtin_bswap64(d);
        const uint64_t kSlashes = uint64_t { '/' } << 16 | uint64_t { '/' } << 40;
        uint64_t       date = (d >> 16 & 0xFFFF) | (d >> 32 & 0xFFFF) << 24 | (d & 0xFFFF) << 48 | kSlashes;
        if constexpr (std::endian::native == std::endian::big) date = __builtin_bswap64(date);
        std::memcpy(text.Chars, &date, sizeof(date));
        text.Length = sizeof(date);
        return;
    }
    StoreSlice(text, yymmdd, 3, 2);
    AppendChar(text, '/');
    AppendSlice(text, yymmdd, 5, 2);
    AppendChar(text, '/');
    AppendSlice(text, yymmdd, 1, 2);
}

// ---- Numbers ----

int DigitValue(char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    return v < base ? v : -1;
}

// A text read as a whole integer: leading blanks, an optional sign, then
// decimal digits or "$" and hexadecimal digits, and nothing after them.
// Anything else, or a value outside 32 bits, reads as 0.
int IntegerValue(const char* chars, size_t count)
{
    size_t i = 0;
    while (i < count && chars[i] == ' ') ++i;
    bool negative = false;
    if (i < count && (chars[i] == '+' || chars[i] == '-')) {
        negative = chars[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < count && chars[i] == '$') {
        base = 16;
        ++i;
    }
    if (i == count) return 0;  // nothing, or a sign or "$" without a digit
    constexpr int64_t kLimit = INT64_C(0x7FFFFFFF);
    int64_t           value = 0;
    for (; i < count; ++i) {
        int digit = DigitValue(chars[i], base);
        if (digit < 0) return 0;
        value = value * base + digit;
        if (value > kLimit + 1) return 0;
    }
    if (negative) value = -value;
    if (value > kLimit) return 0;
    return static_cast<int>(value);
}

// The decimal digits of value, with a "-" in front when negative.
template <size_t N>
void StoreDecimal(BoundedText<N>& text, int value)
{
    char    digits[12];
    size_t  start = sizeof(digits);
    int64_t rest = value < 0 ? -static_cast<int64_t>(value) : value;
    do {
        digits[--start] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0) digits[--start] = '-';
    text.Length = 0;
    Append(text, digits + start, sizeof(digits) - start);
}

}  // namespace

// ---- Decoding ----

namespace {

// Any hhmm text: hh:mm, its first two characters read as an integer hour
// (blanks, a sign, decimal or "$" and hex digits, anything else 0), the hour
// moved to the 12-hour clock.
[[gnu::noinline]] void TwelveHourTimeOfAnyText(const BoundedText<12>& hhmm, BoundedText<6>& time_text,
                                               BoundedText<4>& am_pm)
{
    BoundedText<5> clock;  // hh:mm
    StoreSlice(clock, hhmm, 1, 2);
    AppendChar(clock, ':');
    AppendSlice(clock, hhmm, 3, 2);

    BoundedText<2> hour_digits;
    StoreSlice(hour_digits, clock, 1, 2);
    int hour = IntegerValue(hour_digits.Chars, hour_digits.Length);
    if (hour < 12) StoreChars(am_pm, " am ");
    if (hour > 12) {
        hour -= 12;
        StoreChars(am_pm, " pm ");
    }
    if (hour == 12) StoreChars(am_pm, " pm ");
    if (hour == 0) {
        hour = 12;
        StoreChars(am_pm, " am ");
    }

    BoundedText<2> hour_text;
    StoreDecimal(hour_text, hour);
    time_text.Length = 0;
    if (hour_text.Length == 1) AppendChar(time_text, ' ');
    AppendSlice(time_text, hour_text, 1, 2);
    AppendSlice(time_text, clock, 3, 3);
}

}  // namespace

// Four characters with a two-digit hour, as a BBS writes them, are worked out
// in place the same way; anything else takes the long way.
void TwelveHourTime(const BoundedText<12>& hhmm, BoundedText<6>& time_text, BoundedText<4>& am_pm)
{
    const char* c = hhmm.Chars;
    if (hhmm.Length < 4 || c[0] < '0' || c[0] > '9' || c[1] < '0' || c[1] > '9') {
        TwelveHourTimeOfAnyText(hhmm, time_text, am_pm);
        return;
    }
    int  hour = (c[0] - '0') * 10 + (c[1] - '0');
    bool pm = hour >= 12;
    if (hour > 12) hour -= 12;
    if (hour == 0) hour = 12;
    // Hours 1 to 87: one digit gets a blank in front.
    char tens = hour >= 10 ? static_cast<char>('0' + hour / 10) : ' ';
    time_text.Chars[0] = tens;
    time_text.Chars[1] = static_cast<char>('0' + hour % 10);
    time_text.Chars[2] = ':';
    time_text.Chars[3] = c[2];
    time_text.Chars[4] = c[3];
    time_text.Length = 5;
    if (pm) StoreChars(am_pm, " pm ");
    else StoreChars(am_pm, " am ");
}

namespace {

// Any other code keeps the text of the record decoded before.
void DecodeKindCode(char code, TextVocabulary vocabulary)
{
    const Vocabulary& words = WordsOf(vocabulary);
    switch (code) {
    case '-': StoreWord(Texts.KindText, words.Visible); break;
    case '+': StoreWord(Texts.KindText, words.Invisible); break;
    case '*': StoreWord(Texts.KindText, words.NewUser); break;
    default: break;
    }
}

}  // namespace

void DecodeRecord(const KeptLine& first, const KeptLine& second, TextVocabulary vocabulary)
{
    LogRecord&   r = Record;
    RecordTexts& t = Texts;
    CutColumns<kAnsiFlagColumns>(r.AnsiFlag, first);
    CutColumns<kLoginDateColumns>(r.LoginDate, first);
    CutColumns<kLoginTimeColumns>(r.LoginTime, first);
    CutColumns<kSpeedColumns>(r.Speed, first);
    CutColumns<kKindColumns>(r.Kind, first);
    CutColumns<kNameColumns>(r.Name, first);
    if (r.Kind.Length == 1) DecodeKindCode(r.Kind.Chars[0], vocabulary);
    CutColumns<kLogoffDateColumns>(r.LogoffDate, second);
    CutColumns<kLogoffTimeColumns>(r.LogoffTime, second);

    // A record line always starts with "Y" or "N"; other flags leave the text as it was.
    if (r.AnsiFlag.Length == 1 && r.AnsiFlag.Chars[0] == kAnsiYes) StoreChars(t.AnsiText, "YES");
    if (r.AnsiFlag.Length == 1 && r.AnsiFlag.Chars[0] == kAnsiNo) StoreChars(t.AnsiText, "NO ");

    StoreDateText(t.LoginDateText, r.LoginDate);
    BoundedText<12> login_time;
    CutColumns<LineColumns { 1, kLoginTimeColumns.Width }>(login_time, r.LoginTime);
    TwelveHourTime(login_time, t.LoginTimeText, t.LoginAmPm);

    // The speed and "00"; exactly " L" is the local-entry word instead.
    std::memcpy(t.SpeedText.Chars, r.Speed.Chars, sizeof(r.Speed.Chars));
    t.SpeedText.Chars[r.Speed.Length] = '0';
    t.SpeedText.Chars[r.Speed.Length + 1] = '0';
    t.SpeedText.Length = static_cast<uint8_t>(r.Speed.Length + 2);
    if (Equal(r.Speed, " L")) StoreWord(t.SpeedText, WordsOf(vocabulary).LocalEntry);

    std::memcpy(t.NameText.Chars, r.Name.Chars, sizeof(r.Name.Chars));
    t.NameText.Length = r.Name.Length;

    StoreDateText(t.LogoffDateText, r.LogoffDate);
    TwelveHourTime(r.LogoffTime, t.LogoffTimeText, t.LogoffAmPm);
}

void DecodeSelectedRecord(TextVocabulary vocabulary)
{
    const SelectedLines& stopped = StoppedRecord;
    if (stopped.CarriedKind != 0) DecodeKindCode(stopped.CarriedKind, vocabulary);
    KeptLine first, second;
    std::memcpy(first.Chars, stopped.First.Bytes, sizeof first.Chars);
    first.Length = stopped.First.Length;
    std::memcpy(second.Chars, stopped.Second.Bytes, sizeof second.Chars);
    second.Length = stopped.Second.Length;
    DecodeRecord(first, second, vocabulary);
}
