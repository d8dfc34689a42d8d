// Search settings: joining the arguments, the presets, today's date, the option
// markers and the hand-over of the output mode.
//
// ---- Today's date ----
// ---- Joining the arguments ----
// ---- Reading the options ----
// ---- Output mode ----
#include "settings/search_settings.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/system_date.h"
#include "common/system_text.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/utf8.h"

SearchSettings   Settings;
BoundedText<200> CommandLine;
BoundedText<10>  TodayText;
TypedEncoding    CommandLineEncoding = TypedEncoding::Bytes;
bool             UnknownCharactersMatchNothing = false;

// Padded with blanks to exactly 76 characters; the static_assert keeps it so.
extern constexpr char kBanner[77] =
    "SESRV.EXE Ver 1.35  Session Record Viewer for the BBS activity log          ";
static_assert(std::char_traits<char>::length(kBanner) == 76, "the banner is 76 characters");

namespace {

constexpr const char* kNoArgumentsLine = " -F **/**/** -T **/**/** -O D ";
constexpr const char* kDailyLine = " -F @ -T **/**/** [DAILY.LOG] ";

// Blanks, control bytes and DEL separate words; everything else, including
// code-page-437 bytes above 127, belongs to a word.
bool IsSeparator(char c)
{
    const unsigned char b = static_cast<unsigned char>(c);
    return b <= 32 || b == 127;
}

// A two-digit-or-wider decimal with a "0" in front of a single digit.
void AppendTwoDigits(BoundedText<10>& t, int value)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", value);
    Append(t, digits);
}

// mm/dd/yy becomes yymmdd; an open date ("**/**/**") becomes open_key.
void MakeKey(BoundedText<12>& key, const BoundedText<12>& date, const char* open_key)
{
    Store(key, Slice(date, 7, 2));
    Append(key, Slice(date, 1, 2));
    Append(key, Slice(date, 4, 2));
    if (Equal(key, "******")) Store(key, open_key);
}

// The 8 characters after marker; "@" in front stands for today, and a missing
// marker leaves the date open.
void ReadDate(BoundedText<12>& date, const char* marker)
{
    const int p = Find(marker, CommandLine);
    Store(date, Slice(CommandLine, p + 4, 8));
    if (date.Length != 0 && date.Chars[0] == '@') Store(date, TodayText);
    if (p == 0) Store(date, "**/**/**");
}

}  // namespace

// ---- Today's date ----

void MakeTodayTextFrom(int year, int month, int day)
{
    TodayText = {};
    AppendTwoDigits(TodayText, month);
    Append(TodayText, "/");
    AppendTwoDigits(TodayText, day);
    Append(TodayText, "/");

    // The third and fourth characters of the year as written: "1988" gives "88".
    Text year_text;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", year);
    Store(year_text, digits);
    Append(TodayText, Slice(year_text, 3, 2));
}

void MakeTodayText()
{
    int year, month, day;
    LocalDate(&year, &month, &day);
    MakeTodayTextFrom(year, month, day);
}

// ---- Joining the arguments ----

void JoinCommandLine(int argc, const char* const* argv)
{
    // The shell has split the arguments already, but one argument may still
    // hold blanks or tabs; splitting each again gives the same words as a
    // command tail split at runs of separators.
    Store(CommandLine, " ");
    int words = 0;
    for (int i = 1; i < argc; ++i) {
        const char* c = argv[i];
        while (*c != '\0') {
            while (*c != '\0' && IsSeparator(*c)) ++c;
            const char* start = c;
            while (*c != '\0' && !IsSeparator(*c)) ++c;
            if (c == start) continue;
            Append(CommandLine, start, static_cast<size_t>(c - start));
            Append(CommandLine, " ");
            ++words;
        }
    }
    if (words == 0) Store(CommandLine, kNoArgumentsLine);
    // "&" wins over everything, "?" included.
    if (Contains(CommandLine, '&')) Store(CommandLine, kDailyLine);
}

bool ParseCommandLine(int argc, const char* const* argv)
{
    CommandLineEncoding = CommandLineIsUtf8()       ? TypedEncoding::Utf8
                          : CommandLineIsInLocale() ? TypedEncoding::Locale
                                                    : TypedEncoding::Bytes;
    UnknownCharactersMatchNothing = UnknownNameCharactersMatchNothing();
    JoinCommandLine(argc, argv);
    // The two whole command lines a user of today's tools tries first; any
    // other line, "-h" and "--help -F 03/01/88" among them, is read as ever.
    if (Equal(CommandLine, " --version ")) {
        ShowVersion();
        return true;
    }
    if (Contains(CommandLine, '?') || Equal(CommandLine, " --help ")) {
        ShowUsage();
        return true;
    }
    ReadSettingsFromCommandLine();
    return false;
}

// ---- Reading the options ----

size_t Cp437FromTyped(const char* typed, size_t count, char* out, size_t room, char missing)
{
    if (CommandLineEncoding == TypedEncoding::Utf8) return Cp437FromUtf8(typed, count, out, room, missing);
    if (CommandLineEncoding == TypedEncoding::Locale) {
        LocaleCharacter characters[256];
        const size_t n = DecodeInLocale(typed, count, characters, sizeof characters / sizeof characters[0]);
        return Cp437FromCharacters(typed, characters, n, out, room, missing);
    }
    const size_t length = count < room ? count : room;
    std::memcpy(out, typed, length);
    return length;
}

size_t TypedCharactersBytes(const char* typed, size_t count, size_t characters)
{
    size_t bytes = 0;
    if (CommandLineEncoding == TypedEncoding::Utf8) {
        for (size_t n = 0; n < characters && bytes < count; ++n) {
            uint32_t     u = 0;
            const size_t width = DecodeUtf8(typed + bytes, count - bytes, &u);
            bytes += width != 0 ? width : 1;  // a byte that is no UTF-8 stands alone
        }
    } else if (CommandLineEncoding == TypedEncoding::Locale) {
        LocaleCharacter read[256];
        const size_t    n = DecodeInLocale(typed, count, read, characters < 256 ? characters : 256);
        for (size_t i = 0; i < n; ++i) bytes += read[i].Width;
    } else {
        bytes = characters < count ? characters : count;
    }
    return bytes;
}

void ReadSettingsFromCommandLine()
{
    SearchSettings& s = Settings;
    const int       length = CommandLine.Length;

    ReadDate(s.FromDate, " -F ");
    ReadDate(s.ToDate, " -T ");

    const int o = Find(" -O ", CommandLine);
    Store(s.OutputMode, Slice(CommandLine, o + 4, 1));
    if (o == 0) Store(s.OutputMode, "D");

    // First occurrences in the whole line: a "] " before the " [" leaves a
    // negative count and so an empty name.
    const int  a = Find(" [", CommandLine);
    const int  b = Find("] ", CommandLine);
    const Text typed_report = Slice(CommandLine, a + 2, b - a - 2);
    Store(s.ReportName, typed_report.Chars,
          TypedCharactersBytes(typed_report.Chars, typed_report.Length, kReportNameCharacters));
    if (a == 0 || b == 0) s.ReportName = {};

    // The rest of the line without its closing blank, so "-U" has to be last.
    // The line is joined and sliced as typed, so the report name stays the
    // file name it is, cut at whole characters; only the name to match
    // against the log's code page 437 is converted, before its cut, which
    // counts characters.
    const int  u = Find(" -U ", CommandLine);
    const Text typed_name = Slice(CommandLine, u + 4, length - u - 4);
    s.NameMatchesNothing = false;
    if (CommandLineEncoding != TypedEncoding::Bytes) {
        // Where a character that code page 437 lacks stands for no log byte,
        // it becomes a CR, which no conversion gives and no name in the log
        // holds, and then shows as "?".
        char         name[sizeof s.UserName.Chars];
        const char   missing = UnknownCharactersMatchNothing ? '\r' : 0;
        const size_t n = Cp437FromTyped(typed_name.Chars, typed_name.Length, name, sizeof name, missing);
        for (size_t i = 0; i < n; ++i) {
            if (missing == 0 || name[i] != missing) continue;
            name[i] = '?';
            s.NameMatchesNothing = true;
        }
        Store(s.UserName, name, n);
    } else {
        Store(s.UserName, typed_name);
    }
    if (u == 0) {
        Store(s.UserName, "*");
        s.NameMatchesNothing = false;
    }

    MakeKey(s.ToKey, s.ToDate, "999999");
    MakeKey(s.FromKey, s.FromDate, "000000");
}

// ---- Output mode ----

void ApplyOutputMode()
{
    // Lower case and anything else keep the console's own choice.
    if (Equal(Settings.OutputMode, "D")) Console.DirectWrites = true;
    if (Equal(Settings.OutputMode, "T")) Console.DirectWrites = false;
}
