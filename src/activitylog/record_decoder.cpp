// Activity log records: Record, Texts, IsRecordStart, RecordDateKey, DecodeRecord,
// TwelveHourTime, NameSelected.
#include "activitylog/activity_log.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

LogRecord   Record;
RecordTexts Texts;

namespace {

// ---- Words of the two vocabularies ----

struct Vocabulary {
    std::string_view LocalEntry;
    std::string_view Visible;
    std::string_view Invisible;
    std::string_view NewUser;
};

constexpr Vocabulary kScreenWords = {
    "LOCAL ENTRY", "VISIBLE   LOGIN ", "INVISIBLE LOGIN ", "*NEW USER LOGIN*",
};
constexpr Vocabulary kReportWords = { "LOC!", "V", "I", "*" };

const Vocabulary& WordsOf(TextVocabulary vocabulary)
{
    return vocabulary == TextVocabulary::Screen ? kScreenWords : kReportWords;
}

// ---- Few-byte texts ----
// Every record in the date window is cut into a dozen pieces of one to six
// bytes; these put them together in place, with no full-width temporary and
// no call per piece.

template <size_t N>
void StoreWord(BoundedText<N>& text, std::string_view word)
{
    Store(text, word.data(), word.size());
}

template <size_t N>
void PutChar(BoundedText<N>& text, char c)
{
    if (text.Length < N) text.Chars[text.Length++] = c;
}

template <size_t N>
void PutBytes(BoundedText<N>& text, const char* bytes, size_t count)
{
    size_t length = text.Length;  // kept in a register: a char store may alias Length
    if (count > N - length) count = N - length;
    for (size_t k = 0; k < count; ++k) text.Chars[length++] = bytes[k];
    text.Length = static_cast<uint8_t>(length);
}

// Slice(source, i, n) appended to text.
template <size_t N, size_t M>
void AppendSlice(BoundedText<N>& text, const BoundedText<M>& source, int i, int n)
{
    if (i < 1) i = 1;
    if (n <= 0 || i > source.Length) return;
    size_t available = source.Length - static_cast<size_t>(i) + 1;
    size_t count = static_cast<size_t>(n) < available ? static_cast<size_t>(n) : available;
    PutBytes(text, source.Chars + (i - 1), count);
}

// Slice(source, i, n) stored in text.
template <size_t N, size_t M>
void StoreSlice(BoundedText<N>& text, const BoundedText<M>& source, int i, int n)
{
    text.Length = 0;
    AppendSlice(text, source, i, n);
}

// yymmdd as mm/dd/yy; short dates give short pieces.
template <size_t N, size_t M>
void StoreDateText(BoundedText<N>& text, const BoundedText<M>& yymmdd)
{
    StoreSlice(text, yymmdd, 3, 2);
    PutChar(text, '/');
    AppendSlice(text, yymmdd, 5, 2);
    PutChar(text, '/');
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
    int64_t value = 0;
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
    char digits[12];
    size_t start = sizeof(digits);
    int64_t rest = value < 0 ? -static_cast<int64_t>(value) : value;
    do {
        digits[--start] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0) digits[--start] = '-';
    text.Length = 0;
    PutBytes(text, digits + start, sizeof(digits) - start);
}

}  // namespace

// ---- Record lines ----

bool IsRecordStart(const LogLine& line)
{
    return line.Length != 0 && (line.Chars[0] == 'Y' || line.Chars[0] == 'N');
}

// This runs for every record of the log. The key (a length byte and six
// characters) comes back in a register, so it is put together in one: built
// byte by byte in memory, it would stall on its way there.
BoundedText<6> RecordDateKey(const KeptLine& first)
{
    BoundedText<6> key;
    static_assert(sizeof(key) == 7 && offsetof(BoundedText<6>, Chars) == 1);
    static_assert(sizeof(first.Chars) >= 2 + 8);
    size_t length = first.Length > 2 ? first.Length - 2u : 0;
    if (length > sizeof(key.Chars)) length = sizeof(key.Chars);
    uint64_t columns;  // columns 3-10: what lies past the line's end is not part of the key
    std::memcpy(&columns, first.Chars + 2, sizeof(columns));
    uint64_t whole = std::endian::native == std::endian::little
                         ? (columns << 8) | length
                         : (columns >> 8) | (uint64_t{length} << 56);
    std::memcpy(static_cast<void*>(&key), &whole, sizeof(key));
    return key;
}

// ---- Decoding ----

void TwelveHourTime(const BoundedText<12>& hhmm, BoundedText<6>& time_text, BoundedText<4>& am_pm)
{
    BoundedText<5> clock;  // hh:mm
    StoreSlice(clock, hhmm, 1, 2);
    PutChar(clock, ':');
    AppendSlice(clock, hhmm, 3, 2);

    BoundedText<2> hour_digits;
    StoreSlice(hour_digits, clock, 1, 2);
    int hour = IntegerValue(hour_digits.Chars, hour_digits.Length);
    if (hour < 12) StoreWord(am_pm, " am ");
    if (hour > 12) {
        hour -= 12;
        StoreWord(am_pm, " pm ");
    }
    if (hour == 12) StoreWord(am_pm, " pm ");
    if (hour == 0) {
        hour = 12;
        StoreWord(am_pm, " am ");
    }

    BoundedText<2> hour_text;
    StoreDecimal(hour_text, hour);
    time_text.Length = 0;
    if (hour_text.Length == 1) PutChar(time_text, ' ');
    AppendSlice(time_text, hour_text, 1, 2);
    AppendSlice(time_text, clock, 3, 3);
}

void DecodeRecord(const KeptLine& first, const KeptLine& second, TextVocabulary vocabulary)
{
    LogRecord& r = Record;
    StoreSlice(r.AnsiFlag, first, 1, 1);
    StoreSlice(r.LoginDate, first, 3, 6);
    StoreSlice(r.LoginTime, first, 10, 4);
    StoreSlice(r.Speed, first, 15, 2);
    StoreSlice(r.Kind, first, 18, 1);
    StoreSlice(r.Name, first, 20, 255);
    StoreSlice(r.LogoffDate, second, 3, 6);
    StoreSlice(r.LogoffTime, second, 10, 4);

    const Vocabulary& words = WordsOf(vocabulary);
    RecordTexts& t = Texts;
    // A record line always starts with "Y" or "N"; other flags leave the text as it was.
    if (Equal(r.AnsiFlag, "Y")) StoreWord(t.AnsiText, "YES");
    if (Equal(r.AnsiFlag, "N")) StoreWord(t.AnsiText, "NO ");

    StoreDateText(t.LoginDateText, r.LoginDate);
    BoundedText<12> login_time;
    StoreSlice(login_time, r.LoginTime, 1, 4);
    TwelveHourTime(login_time, t.LoginTimeText, t.LoginAmPm);

    StoreSlice(t.SpeedText, r.Speed, 1, 2);
    PutBytes(t.SpeedText, "00", 2);
    if (Equal(r.Speed, " L")) StoreWord(t.SpeedText, words.LocalEntry);

    // Any other kind code keeps the text of the record decoded before.
    if (Equal(r.Kind, "-")) StoreWord(t.KindText, words.Visible);
    if (Equal(r.Kind, "+")) StoreWord(t.KindText, words.Invisible);
    if (Equal(r.Kind, "*")) StoreWord(t.KindText, words.NewUser);

    Store(t.NameText, r.Name);

    StoreDateText(t.LogoffDateText, r.LogoffDate);
    TwelveHourTime(r.LogoffTime, t.LogoffTimeText, t.LogoffAmPm);
}

// ---- Name test ----

bool NameSelected(const BoundedText<23>& user_name)
{
    BoundedText<23> match;
    Store(match, user_name);
    if (Equal(match, "*")) Store(match, Record.Name);
    return Equal(match, Record.Name);
}
