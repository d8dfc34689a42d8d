// Report-path fuzzing: command line and log bytes in, report bytes and console
// bytes out, the report checked against a second, plain reading of the log.
//
// Input: the command line, a NUL, two option bytes, then the log. Without a
// NUL the whole input is the log and there are no arguments. Bit 0 of the first
// option byte puts the console on a terminal (escape sequences) instead of
// plain text; its other seven bits pick the sizes in which the log is served.
// The second's low seven bits give the cursor's row at start-up, so the notice
// may scroll; its high bit makes the report a pipe instead of a regular file.
//
// ---- Checks ---- ---- A plain reading ---- ---- Fakes ---- ---- Driver ----
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "activitylog/activity_log.h"
#include "common/files.h"
#include "console/console.h"
#include "console/cp437.h"
#include "platform/unix/terminal.h"
#include "fakes/fake_files.h"
#include "fakes/fake_terminal.h"
#include "report/report.h"
#include "run/run.h"
#include "settings/search_settings.h"

namespace {

// ---- Checks ----

void Require(bool ok, const char* what, const std::string& detail = "")
{
    if (ok) return;
    std::fprintf(stderr, "report_path_fuzzer: %s\n", what);
    if (!detail.empty()) std::fprintf(stderr, "  [%s]\n", detail.c_str());
    std::abort();
}

// Plain output: glyphs as UTF-8 and line feeds, nothing else.
std::string PlainGlyphs(const std::string& bytes)
{
    std::string out;
    for (char c : bytes) {
        char utf8[3];
        out.append(utf8, AppendGlyphUtf8(static_cast<uint8_t>(c), utf8));
    }
    return out;
}

// Terminal output: every ESC starts one of the console's own sequences, no
// other control byte is sent but the line ends of lines written at the
// cursor, and the rest is well-formed UTF-8.
void RequireOwnSequencesOnly(const std::string& out)
{
    size_t i = 0;
    while (i < out.size()) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c == 0x1b) {
            Require(i + 1 < out.size(), "ESC at the end of the output");
            if (out[i + 1] == 'D') {
                i += 2;
                continue;
            }
            Require(out[i + 1] == '[', "ESC not followed by [ or D");
            size_t j = i + 2;
            bool   private_marker = j < out.size() && out[j] == '?';
            if (private_marker) ++j;
            while (j < out.size() && ((out[j] >= '0' && out[j] <= '9') || out[j] == ';')) ++j;
            Require(j < out.size(), "unfinished escape sequence");
            std::string sequence = out.substr(i, j + 1 - i);
            char        final_byte = out[j];
            if (private_marker)
                Require(sequence == "\x1b[?25l" || sequence == "\x1b[?25h", "foreign private sequence",
                        sequence.substr(1));
            else
                Require(std::strchr("HmrnJKABC", final_byte) != nullptr, "foreign escape sequence",
                        sequence.substr(1));
            i = j + 1;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        Require(c >= 0x20 && c != 0x7f, "control byte on the terminal");
        size_t extra = c < 0x80 ? 0 : (c & 0xe0) == 0xc0 ? 1 : (c & 0xf0) == 0xe0 ? 2 : 9;
        Require(extra != 9 && i + extra < out.size(), "bad UTF-8 lead byte");
        for (size_t k = 1; k <= extra; ++k)
            Require((static_cast<unsigned char>(out[i + k]) & 0xc0) == 0x80, "bad UTF-8 continuation");
        i += 1 + extra;
    }
}

// ---- A plain reading ----

std::string Slice(const std::string& t, int i, int n)
{
    if (i < 1) i = 1;
    if (n <= 0 || i > static_cast<int>(t.size())) return "";
    return t.substr(static_cast<size_t>(i - 1), static_cast<size_t>(n));
}

std::string DateText(const std::string& yymmdd)
{
    return Slice(yymmdd, 3, 2) + "/" + Slice(yymmdd, 5, 2) + "/" + Slice(yymmdd, 1, 2);
}

// Blanks, a sign, then decimal digits or "$" and hex digits; anything else is 0.
int HourValue(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    int sign = 1;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) sign = s[i++] == '-' ? -1 : 1;
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    }
    if (i == s.size()) return 0;
    int value = 0;
    for (; i < s.size(); ++i) {
        int  d = -1;
        char c = s[i];
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) return 0;
        value = value * base + d;
    }
    return sign * value;
}

// Time text and suffix, run together as the report writes them.
std::string TimeText(const std::string& hhmm)
{
    std::string clock = Slice(hhmm, 1, 2) + ":" + Slice(hhmm, 3, 2);
    int         hour = HourValue(Slice(clock, 1, 2));
    std::string am_pm;
    if (hour < 12) am_pm = " am ";
    if (hour > 12) {
        hour -= 12;
        am_pm = " pm ";
    }
    if (hour == 12) am_pm = " pm ";
    if (hour == 0) {
        hour = 12;
        am_pm = " am ";
    }
    std::string hour_text = std::to_string(hour);
    if (hour_text.size() == 1) hour_text = " " + hour_text;
    return hour_text + Slice(clock, 3, 3) + am_pm;
}

std::string Cut(const std::string& t, size_t n) { return t.size() > n ? t.substr(0, n) : t; }

// The whole report a plain reading gives for this log and these settings.
std::string ExpectedReport(const std::string& bytes)
{
    const SearchSettings& s = Settings;
    std::string           report = " Fields to Use Search Routine : \r\n";
    report += " From      : " + AsString(s.FromDate) + "\r\n";
    report += " To        : " + AsString(s.ToDate) + "\r\n";
    report += " User Name : " + AsString(s.UserName) + "\r\n";
    report += std::string(42, '-') + "\r\n";

    const std::string log = bytes.substr(0, bytes.find('\x1a'));
    size_t            pos = 0;
    auto              line_end = [&] {
        size_t e = log.find('\r', pos);
        return e == std::string::npos ? log.size() : e;
    };
    std::string kind;
    while (pos < log.size()) {
        size_t      end = line_end();
        std::string line = Cut(log.substr(pos, end - pos), 80);
        pos = end;
        if (pos < log.size()) {
            ++pos;
            if (pos < log.size() && log[pos] == '\n') ++pos;
        }
        if (line.empty() || (line[0] != 'Y' && line[0] != 'N')) continue;
        // The second line's end is left unread: its rest past 80 is the next line.
        end = line_end();
        std::string second = Cut(log.substr(pos, end - pos), 80);
        pos += second.size();
        const std::string first = Cut(line, 50);
        second = Cut(second, 50);

        const std::string key = Slice(first, 3, 6);
        if (key < AsString(s.FromKey) || key >= AsString(s.ToKey)) continue;
        const std::string k = Slice(first, 18, 1);
        if (k == "-") kind = "V";
        if (k == "+") kind = "I";
        if (k == "*") kind = "*";
        const std::string name = Slice(first, 20, 23);
        const std::string wanted = AsString(s.UserName) == "*" ? name : AsString(s.UserName);
        if (wanted != name) continue;

        std::string speed = Slice(first, 15, 2);
        speed = speed == " L" ? "LOC!" : speed + "00";
        report += DateText(Slice(first, 3, 6)) + "[" + TimeText(Slice(first, 10, 4)) + "] - ";
        report += DateText(Slice(second, 3, 6)) + "[" + TimeText(Slice(second, 10, 4)) + "] ";
        report += kind + " = " + speed + " <" + (first[0] == 'Y' ? "YES" : "NO ") + "> " + name + "\r\n";
    }
    return report;
}

// ---- Fakes ----

int NoKeyboard(unsigned char*, int) { return kNoKeyboard; }

}  // namespace

// ---- Driver ----

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MakeTodayTextFrom(1988, 3, 15);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(data, 0, size);
    std::string arguments, log;
    uint8_t     options = 0, start_row = 0;
    if (nul != nullptr) {
        size_t at = static_cast<size_t>(static_cast<const uint8_t*>(nul) - data);
        arguments.assign(bytes, at);
        if (at + 1 < size) options = data[at + 1];
        if (at + 2 < size) start_row = data[at + 2];
        size_t log_at = at + 3 < size ? at + 3 : size;
        log.assign(bytes + log_at, size - log_at);
    } else {
        log.assign(bytes, size);
    }
    const bool   on_terminal = (options & 1) != 0;
    const size_t k = options >> 1;
    UseFakeFiles();
    FakeFiles.Disk["ACTIVITY.LOG"] = log;
    FakeFiles.NotRegular = (start_row & 0x80) != 0;
    if (k != 0) FakeFiles.ReadChunks = { k, 1, 79, 2 * k + 1, 80, 81, k + 15 };
    UseFakeTerminal(on_terminal);
    Terminal.ReadByte = NoKeyboard;
    Console.CursorY = 1 + (start_row & 0x7f) % kScreenRows;
    ResetActivityLog();
    ResetReport();

    const char* argv[2] = { "sesrv", arguments.c_str() };
    JoinCommandLine(nul != nullptr ? 2 : 1, argv);
    ReadSettingsFromCommandLine();
    ApplyOutputMode();
    // A report named as the log ends the run before the create: not this driver's business.
    if (Settings.ReportName.Length == 0 || Equal(Settings.ReportName, "ACTIVITY.LOG"))
        Store(Settings.ReportName, "FUZZ.RPT");

    OpenActivityLog();
    StartReport();
    RunRecordLoop();
    // The run's end, short of the exit: the report whole and closed, then the
    // last screen and the console's last bytes.
    WriteFullReportBlocks();
    CloseActivityLog();
    CloseReport();
    RestoreScreen();
    FlushScreen();

    const std::string name = AsString(Settings.ReportName);
    Require(FakeFiles.Opened == std::vector<std::string> { "ACTIVITY.LOG" },
            "opened a file other than the log");
    Require(FakeFiles.Created == std::vector<std::string> { name },
            "report created under another name or twice");
    Require(FakeFiles.Closed.size() == 2, "the log or the report left open");
    // Whole 128-byte blocks, many at a time on a regular file and one at a
    // time elsewhere; only the last write ends in a shorter block.
    const size_t most = FakeFiles.NotRegular ? 128 : kReportBatchBytes;
    for (size_t i = 0; i < FakeFiles.WriteCounts.size(); ++i) {
        size_t count = FakeFiles.WriteCounts[i];
        Require(count > 0 && count <= most,
                "a report write is 1 byte to a batch, or to 128 bytes off a regular file");
        Require(count % 128 == 0 || i + 1 == FakeFiles.WriteCounts.size(),
                "a write after the last, shorter block");
    }
    const std::string& report = FakeFiles.Disk[name];
    const std::string  expected = ExpectedReport(log);
    if (report != expected) {
        size_t at = 0;
        while (at < report.size() && at < expected.size() && report[at] == expected[at]) ++at;
        size_t from = at > 60 ? at - 60 : 0;
        Require(false, "report differs from the plain reading",
                "at byte " + std::to_string(at) + ": got [" + report.substr(from, 120) + "] expected [" +
                    expected.substr(from, 120) + "]");
    }

    if (on_terminal) {
        RequireOwnSequencesOnly(FakeTerminal.Sent);
    } else {
        const std::string notice = "\n" + std::string(kBanner) + "\n\n Sending output to FILE :  " +
                                   PlainGlyphs(AsString(Settings.ReportName)) + " \n\n";
        Require(FakeTerminal.Sent == notice, "plain console output is the notice and the line end",
                FakeTerminal.Sent);
    }
    return 0;
}
