// Activity log: opening it, reading lines, decoding the current record, the name test.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include "common/bounded_text.h"

/// One record's raw fields, cut at fixed columns from its two kept lines.
struct LogRecord {
    BoundedText<2>  AnsiFlag;     // column 1: "Y" or "N"
    BoundedText<10> LoginDate;    // columns 3-8, yymmdd
    BoundedText<6>  LoginTime;    // columns 10-13, hhmm
    BoundedText<2>  Speed;        // columns 15-16; " L" marks a local login
    BoundedText<2>  Kind;         // column 18: "-", "+" or "*"
    BoundedText<23> Name;         // columns 20-42
    BoundedText<12> LogoffDate;   // second line, columns 3-8
    BoundedText<12> LogoffTime;   // second line, columns 10-13
};

/// One record's display texts.
struct RecordTexts {
    BoundedText<4>  AnsiText;        // "YES" or "NO "
    BoundedText<10> LoginDateText;   // mm/dd/yy
    BoundedText<6>  LoginTimeText;   // " 9:05"
    BoundedText<4>  LoginAmPm;       // " am " or " pm "
    BoundedText<10> LogoffDateText;
    BoundedText<6>  LogoffTimeText;
    BoundedText<4>  LogoffAmPm;
    BoundedText<12> SpeedText;       // "2400", or the local-entry word
    BoundedText<20> KindText;        // kept from the record before for an unknown code
    BoundedText<23> NameText;
};

/// The wording of the screen cards or of the report lines.
enum class TextVocabulary { Screen, Report };

/// A line as read: at most 80 bytes.
using LogLine = BoundedText<80>;
/// A record's kept line: at most 50 bytes.
using KeptLine = BoundedText<50>;

extern LogRecord   Record;   // overwritten by every decoded record
extern RecordTexts Texts;    // overwritten by every decoded record

/// Opens "ACTIVITY.LOG" in the current directory; a failure ends the run.
void OpenActivityLog();
/// True when the next byte is a Ctrl-Z or the file is exhausted.
bool AtEndOfLog();
/// The next line (first 80 bytes), moving past its line end.
LogLine ReadLogLine();
/// The next line (first 80 bytes), leaving its line end (and any rest) unread.
LogLine ReadSecondLine();
/// Passes, as ReadLogLine would, the lines that start no record, then reads
/// the record's lines as the record loop keeps them, each cut to 50 bytes:
/// ReadLogLine, then ReadSecondLine. False, with nothing read, at the end of the log.
bool ReadNextRecord(KeptLine& first, KeptLine& second);
/// Maps the blocks read with the instructions every x86-64 processor has
/// (true), or with the wider ones where this one has them (false; tests).
void UseBaselineMaps(bool baseline);
/// The open log's file handle (-1 before it is open).
int LogFileHandle();
/// Closes the log; a failed close is not reported, since the log is never written.
void CloseActivityLog();

/// True when the line starts with "Y" or "N".
bool IsRecordStart(const LogLine& line);
/// Columns 3-8 of a record's kept first line.
BoundedText<6> RecordDateKey(const KeptLine& first);

/// A date key (at most 6 bytes) as a number that orders as the text does:
/// byte by byte, unsigned, a prefix before the keys it begins.
inline uint64_t DateKeyOrder(const BoundedText<12>& key)
{
    uint64_t order = 0;
    for (size_t i = 0; i < 6; ++i) order = order << 8 | static_cast<uint8_t>(i < key.Length ? key.Chars[i] : 0);
    // The bytes from the top down, then zeros, then the length.
    return order << 16 | (key.Length < 6 ? key.Length : 6u);
}

/// DateKeyOrder(RecordDateKey(first)). Inline, since every record of the log
/// takes it, and taken from the line as one load.
inline uint64_t RecordDateOrder(const KeptLine& first)
{
    uint64_t columns;  // columns 3-10
    std::memcpy(&columns, first.Chars + 2, sizeof(columns));
    if constexpr (std::endian::native == std::endian::little) columns = __builtin_bswap64(columns);
    size_t length = first.Length > 2 ? first.Length - 2u : 0;
    if (length > 6) length = 6;
    // What lies past the line's end is not part of the key.
    uint64_t kept = length == 0 ? 0 : ~uint64_t{0} << (64 - 8 * length);
    return (columns & kept) | length;
}

/// The part of DecodeRecord that the name test and the records after need:
/// Record.Kind, Record.Name and the kind text they may carry over.
void DecodeNameAndKind(const KeptLine& first, TextVocabulary vocabulary);
/// Fills Record and Texts from a record's two kept lines.
void DecodeRecord(const KeptLine& first, const KeptLine& second, TextVocabulary vocabulary);
/// The 12-hour text and suffix of a raw hhmm time.
void TwelveHourTime(const BoundedText<12>& hhmm, BoundedText<6>& time_text, BoundedText<4>& am_pm);
/// True when the record just decoded has the name user_name ("*" matches all).
/// Inline: the record loop asks it of every record in the window.
inline bool NameSelected(const BoundedText<23>& user_name)
{
    // A lone "*" is replaced by the record's own name, which always matches.
    if (user_name.Length == 1 && user_name.Chars[0] == '*') return true;
    // Byte by byte: most names differ in their length or their first bytes.
    const BoundedText<23>& name = Record.Name;
    if (user_name.Length != name.Length) return false;
    for (size_t i = 0; i < name.Length; ++i)
        if (user_name.Chars[i] != name.Chars[i]) return false;
    return true;
}
/// Forgets the carried-over kind text, the decoded record and the read position,
/// without closing the log (tests, fuzzing).
void ResetActivityLog();
