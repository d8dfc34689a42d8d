// Command-line fuzzing: argument bytes in (split at NULs into argv), the joined
// line and SearchSettings out, checked against a second, plain reading of it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "settings/search_settings.h"

namespace {

const char* const kToday = "03/15/88";

void Require(bool ok, const char* what, const std::string& detail = "")
{
    if (ok) return;
    std::fprintf(stderr, "command_line_fuzzer: %s\n", what);
    if (!detail.empty()) std::fprintf(stderr, "  [%s]\n", detail.c_str());
    std::abort();
}

template <size_t N>
void RequireText(const BoundedText<N>& t, const std::string& expected, const char* what)
{
    Require(t.Length <= N, what, "longer than its bound");
    Require(AsString(t) == expected, what, AsString(t) + "] expected [" + expected);
}

// ---- A plain reading ----

bool IsSeparator(unsigned char b) { return b <= 32 || b == 127; }

// The text from 1-based position i on, at most n bytes.
std::string Slice(const std::string& t, int i, int n)
{
    if (i < 1) i = 1;
    if (n <= 0 || i > static_cast<int>(t.size())) return "";
    return t.substr(static_cast<size_t>(i - 1), static_cast<size_t>(n));
}

// 1-based position of the first occurrence, or 0.
int Find(const std::string& marker, const std::string& t)
{
    size_t at = t.find(marker);
    return at == std::string::npos ? 0 : static_cast<int>(at + 1);
}

std::string Cut(const std::string& t, size_t n) { return t.size() > n ? t.substr(0, n) : t; }

// The joined line before it is cut to 200, and whether it had any word.
std::string JoinedLine(const std::vector<std::string>& args, bool* any_word)
{
    std::string line = " ";
    *any_word = false;
    for (const std::string& a : args) {
        size_t i = 0;
        while (i < a.size()) {
            while (i < a.size() && IsSeparator(static_cast<unsigned char>(a[i]))) ++i;
            size_t start = i;
            while (i < a.size() && !IsSeparator(static_cast<unsigned char>(a[i]))) ++i;
            if (i == start) continue;
            line += a.substr(start, i - start);
            line += ' ';
            *any_word = true;
        }
    }
    return line;
}

// The width of the UTF-8 character at t[i] by the table of well-formed
// sequences (the second byte's range after each lead), or 1 for a byte that
// begins none, which stands alone.
size_t Utf8Width(const std::string& t, size_t i)
{
    auto at = [&](size_t k) -> unsigned {
        return i + k < t.size() ? static_cast<unsigned char>(t[i + k]) : 0u;
    };
    const unsigned lead = at(0);
    size_t         width = 1;
    unsigned       low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) width = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) width = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) width = 4;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    if (width == 1) return 1;
    if (at(1) < low || at(1) > high) return 1;
    for (size_t k = 2; k < width; ++k)
        if (at(k) < 0x80 || at(k) > 0xBF) return 1;
    return width;
}

// The first n characters of UTF-8 text.
std::string FirstUtf8Characters(const std::string& t, int n)
{
    size_t i = 0;
    for (int kept = 0; kept < n && i < t.size(); ++kept) i += Utf8Width(t, i);
    return t.substr(0, i);
}

struct Expected {
    std::string FromDate, ToDate, OutputMode, ReportName, UserName, FromKey, ToKey;
};

std::string DateAfter(const std::string& line, const char* marker)
{
    int         p = Find(marker, line);
    std::string date = Cut(Slice(line, p + 4, 8), 12);
    if (!date.empty() && date[0] == '@') date = kToday;
    if (p == 0) date = "**/**/**";
    return date;
}

std::string KeyOf(const std::string& date, const char* open_key)
{
    std::string key = Slice(date, 7, 2) + Slice(date, 1, 2) + Slice(date, 4, 2);
    return key == "******" ? open_key : key;
}

Expected ExpectedSettings(const std::string& line)
{
    Expected e;
    e.FromDate = DateAfter(line, " -F ");
    e.ToDate = DateAfter(line, " -T ");
    int o = Find(" -O ", line);
    e.OutputMode = o == 0 ? "D" : Slice(line, o + 4, 1);
    int a = Find(" [", line), b = Find("] ", line);
    e.ReportName = a == 0 || b == 0 ? "" : Slice(line, a + 2, b - a - 2);
    int u = Find(" -U ", line);
    e.UserName = u == 0 ? "*" : Cut(Slice(line, u + 4, static_cast<int>(line.size()) - u - 4), 23);
    e.ToKey = KeyOf(e.ToDate, "999999");
    e.FromKey = KeyOf(e.FromDate, "000000");
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MakeTodayTextFrom(1988, 3, 15);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> args;
    std::string              current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    args.push_back(current);

    std::vector<const char*> argv = { "sesrv" };
    for (const std::string& a : args) argv.push_back(a.c_str());
    JoinCommandLine(static_cast<int>(argv.size()), argv.data());
    ReadSettingsFromCommandLine();

    bool        any_word = false;
    std::string full = JoinedLine(args, &any_word);
    std::string line = any_word ? Cut(full, 200) : " -F **/**/** -T **/**/** -O D ";
    if (line.find('&') != std::string::npos) line = " -F @ -T **/**/** [DAILY.LOG] ";
    RequireText(CommandLine, line, "CommandLine");

    const std::string got = AsString(CommandLine);
    Require(got.size() >= 2 && got.front() == ' ', "CommandLine starts with a blank");
    // Only a line cut at 200 may lose its closing blank.
    Require(got.back() == ' ' || (any_word && full.size() > 200), "CommandLine ends with a blank");
    Require(got.find("  ") == std::string::npos, "CommandLine has no double blank", got);
    for (char c : got)
        Require(!IsSeparator(static_cast<unsigned char>(c)) || c == ' ', "CommandLine has no control byte");

    const Expected        e = ExpectedSettings(line);
    const SearchSettings& s = Settings;
    RequireText(s.FromDate, e.FromDate, "FromDate");
    RequireText(s.ToDate, e.ToDate, "ToDate");
    RequireText(s.OutputMode, e.OutputMode, "OutputMode");
    RequireText(s.ReportName, Cut(e.ReportName, 40), "ReportName");
    RequireText(s.UserName, e.UserName, "UserName");
    RequireText(s.FromKey, e.FromKey, "FromKey");
    RequireText(s.ToKey, e.ToKey, "ToKey");

    // The same words typed in UTF-8: only the user name changes, to code page
    // 437 within its bound and without a CR.
    CommandLineEncoding = TypedEncoding::Utf8;
    ReadSettingsFromCommandLine();
    CommandLineEncoding = TypedEncoding::Bytes;
    Require(s.UserName.Length <= 23 && !Contains(s.UserName, '\r'), "UserName typed in UTF-8");
    bool ascii = true;
    for (char c : e.UserName) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) RequireText(s.UserName, e.UserName, "ASCII UserName typed in UTF-8");
    RequireText(s.ReportName, FirstUtf8Characters(e.ReportName, 40), "ReportName typed in UTF-8");
    return 0;
}
