// The report as a plain 128-byte writer leaves it: a block goes to the disk
// as soon as the buffer is full, the rest at the close, and the first failed
// block ends the run at the statement during which it filled. The report's
// blocks and batches are held against it, over a disk that fills or fails,
// on random logs and command lines of March 1988.
#pragma once
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "activitylog/activity_log.h"
#include "common/files.h"
#include "common/run_end.h"
#include "report/report.h"
#include "settings/search_settings.h"

inline constexpr size_t kMostReport = 4 * kReportBatchBytes;  // room for a report of a few batches

// The disk takes bytes up to Capacity. A write that reaches past it puts what
// fits and then fails as the Unix calls leave it after their retry: with
// Error, or with a short count and no error when Error is 0. A full disk
// (ENOSPC), a file-size limit (EFBIG) or a device that fails at a sector:
// all of them keep the bytes before the point and none after it.
struct Fault {
    size_t Capacity = kMostReport;
    int    Error = 0;
};

inline int TakeBytes(char* disk, size_t* size, const Fault& fault, const char* bytes, size_t count,
                     size_t* written)
{
    size_t room = fault.Capacity > *size ? fault.Capacity - *size : 0;
    size_t put = count < room ? count : room;
    std::memcpy(disk + *size, bytes, put);
    *size += put;
    *written = put;
    return put < count ? fault.Error : 0;
}
// ---- The 128-byte writer ----

// The report as it was written before blocks were gathered: a block goes to
// the disk as soon as the buffer is full, the rest at the close, and the
// first failed block ends the run at the statement during which it filled.
// Here the end is only noted, so that each run can be replayed.
struct Statement {
    std::string Bytes;
    ErrorPlace  Place;
};

// The disk's bytes are not copied: a run makes many, and a sanitizer build
// would keep every copy it frees for a while, which makes each fork slower.
struct Outcome {
    int         Status = 0;    // the exit status
    std::string Line;          // what the run printed on standard output
    std::string ConsoleAfter;  // what went to the console after the notice
    const char* Disk = nullptr;
    size_t      DiskSize = 0;
};

inline std::string ErrorLine(int code, ErrorPlace place)
{
    char line[40];
    FormatRunTimeError(code, place, line);
    return std::string(line) + "\n";
}

struct BlockWriter {
    const Fault* Limits = nullptr;
    char         Disk[kMostReport];
    size_t       DiskSize = 0;
    char         Buffer[128];
    size_t       Used = 0;
    bool         Failed = false;
    int          Code = 0;
    ErrorPlace   Place = kPlaceWriteHeader;
};

inline void WriteBlock(BlockWriter& w, size_t count, ErrorPlace place)
{
    size_t written = 0;
    int    err = TakeBytes(w.Disk, &w.DiskSize, *w.Limits, w.Buffer, count, &written);
    w.Used = 0;
    if (err != 0 || written < count) {
        w.Failed = true;
        w.Code = err != 0 ? FileErrorNumber(err) : 101;
        w.Place = place;
    }
}

inline void WriteBytes(BlockWriter& w, const std::string& bytes, ErrorPlace place)
{
    for (char c : bytes) {
        if (w.Failed) return;
        w.Buffer[w.Used++] = c;
        if (w.Used == 128) WriteBlock(w, 128, place);
    }
}

// The header's five lines, as StartReport writes them.
inline std::string HeaderBytes()
{
    const SearchSettings& s = Settings;
    return " Fields to Use Search Routine : \r\n"
           " From      : " +
           AsString(s.FromDate) + "\r\n" + " To        : " + AsString(s.ToDate) + "\r\n" +
           " User Name : " + AsString(s.UserName) + "\r\n" + std::string(42, '-') + "\r\n";
}

inline std::string LineBytes()
{
    const RecordTexts& t = Texts;
    return AsString(t.LoginDateText) + "[" + AsString(t.LoginTimeText) + AsString(t.LoginAmPm) + "] - " +
           AsString(t.LogoffDateText) + "[" + AsString(t.LogoffTimeText) + AsString(t.LogoffAmPm) + "] " +
           AsString(t.KindText) + " = " + AsString(t.SpeedText) + " <" + AsString(t.AnsiText) + "> " +
           AsString(t.NameText) + "\r\n";
}
// How a run ends when no write fails first.
enum class Ending { Normal, ReadFails, BreakDuringWalk, ConsoleFailsAtEnd };

struct Case {
    Fault  Disk;
    Ending End = Ending::Normal;
    int    FailingRead = 0;
};

// What the 128-byte writer leaves for c: the statements done before the run
// ends, each block on the disk as it fills; the rest at the close on a
// normal end, and on one whose console fails at its last bytes.
inline Outcome ExpectedOutcome(const std::vector<Statement>& statements,
                               const std::vector<size_t>& statements_at_read, const Case& c)
{
    static BlockWriter w;
    w = BlockWriter {};
    w.Limits = &c.Disk;
    size_t done = statements.size();
    if (c.End == Ending::ReadFails) done = statements_at_read[static_cast<size_t>(c.FailingRead - 1)];
    for (size_t i = 0; i < done && !w.Failed; ++i) WriteBytes(w, statements[i].Bytes, statements[i].Place);
    // The close comes before the console's last bytes, so a console that
    // fails there finds the report whole.
    bool closed = c.End == Ending::Normal || c.End == Ending::ConsoleFailsAtEnd;
    if (closed && !w.Failed && w.Used > 0) WriteBlock(w, w.Used, kPlaceCloseReport);
    Outcome o;
    o.Disk = w.Disk;
    o.DiskSize = w.DiskSize;
    if (w.Failed) {
        o.Status = w.Code;
        o.Line = ErrorLine(w.Code, w.Place);
        // The end's line end still goes out after a failed close.
        if (w.Place == kPlaceCloseReport && c.End == Ending::Normal) o.ConsoleAfter = "\n";
    } else if (c.End == Ending::ReadFails) {
        o.Status = 162;
        o.Line = ErrorLine(162, kPlaceReadLog);
    } else if (c.End == Ending::ConsoleFailsAtEnd) {
        o.Status = 162;
        o.Line = ErrorLine(162, kPlaceConsoleWrite);
    } else if (c.End == Ending::BreakDuringWalk) {
        o.Status = 255;
        o.ConsoleAfter = "\n^C\n";  // the end's line end, then the break's mark
    } else {
        o.ConsoleAfter = "\n";
    }
    return o;
}

// Random logs and command lines.

inline const char* const kNames[] = {
    "JOHN SMITH", "SYSOP", "LISA GREEN", "ALEXANDRA CONSTANTINOPOLOUS", "BO", "MARY ANN O'NEIL",
};
inline const char* const kSpeeds[] = { "24", "12", "96", "03", " L", "14" };
inline constexpr char    kKinds[] = { '-', '+', '*', '?' };

inline std::string TwoDigits(size_t n)
{
    return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

// records two-line records of March 1988, with other lines between some.
inline std::string RandomLog(std::mt19937& random, size_t records)
{
    std::string log;
    for (size_t i = 0; i < records; ++i) {
        std::string day = "8803" + TwoDigits(1 + random() % 31);
        std::string hhmm = TwoDigits(random() % 24) + TwoDigits(random() % 60);
        // Now and then an hour of one digit: a record whose line the decoder
        // puts together, between those put together straight from the log.
        if (random() % 12 == 0) hhmm[0] = ' ';
        log += std::string(random() % 2 ? "Y " : "N ") + day + " " + hhmm + " " + kSpeeds[random() % 6] +
               " " + kKinds[random() % 4] + " " + kNames[random() % 6] + "\r\n";
        log += "  " + day + " " + TwoDigits(random() % 24) + TwoDigits(random() % 60) + "\r\n";
        if (random() % 4 == 0) log += "  Read mail\r\n";
    }
    return log;
}

inline void Settle(const std::vector<const char*>& words)
{
    MakeTodayTextFrom(1988, 3, 15);
    JoinCommandLine(static_cast<int>(words.size()), words.data());
    ReadSettingsFromCommandLine();
}

// A date window and a user, or every record, on 15 March 1988.
inline void RandomSettings(std::mt19937& random)
{
    std::vector<const char*> words = { "sesrv" };
    static const char* const kFrom[] = { "03/01/88", "03/10/88", "**/**/**" };
    static const char* const kTo[] = { "04/01/88", "03/20/88", "**/**/**" };
    words.push_back("-F");
    words.push_back(kFrom[random() % 3]);
    words.push_back("-T");
    words.push_back(kTo[random() % 3]);
    words.push_back("[R.TXT]");
    if (random() % 3 == 0) {
        words.push_back("-U");
        words.push_back(random() % 2 ? "SYSOP" : "BO");
    }
    Settle(words);
}
