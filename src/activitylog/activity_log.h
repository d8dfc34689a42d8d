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

/// DateKeyOrder of the date key (columns 3-8) of a record's kept first line,
/// given as its bytes and its kept length; at least 10 bytes must be readable.
/// Inline, since every record of the log takes it, and taken as one load.
inline uint64_t LineDateOrder(const char* first, size_t length)
{
    uint64_t columns;  // columns 3-10
    std::memcpy(&columns, first + 2, sizeof(columns));
    if constexpr (std::endian::native == std::endian::little) columns = __builtin_bswap64(columns);
    length = length > 2 ? length - 2u : 0;
    if (length > 6) length = 6;
    // What lies past the line's end is not part of the key.
    uint64_t kept = length == 0 ? 0 : ~uint64_t{0} << (64 - 8 * length);
    return (columns & kept) | length;
}

/// The part of DecodeRecord that the name test and the records after need:
/// Record.Kind, Record.Name and the kind text they may carry over.
void DecodeNameAndKind(const KeptLine& first, TextVocabulary vocabulary);
/// True for the kind codes that set the kind text; any other keeps the text
/// of the record decoded before.
inline bool KnownKindCode(char code)
{
    // "*", "+" and "-" are bits 0, 1 and 3 from "*" on: one test, no branch
    // to guess wrong for a log whose kinds come in any order.
    unsigned offset = static_cast<unsigned char>(code) - unsigned{'*'};
    return (offset < 4) & ((0xBu >> (offset & 3)) & 1u);
}
/// Sets the kind text of a known kind code, as decoding its record would.
void DecodeKindCode(char code, TextVocabulary vocabulary);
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
    const BoundedText<23>& name = Record.Name;
    return user_name.Length == name.Length && std::memcmp(user_name.Chars, name.Chars, name.Length) == 0;
}

/// A user name made ready for the name test on lines in place: its bytes as
/// three words of 8, with masks that keep only the name's bytes.
struct NamePattern {
    bool     AnyName = false;   // a lone "*"
    size_t   Length = 0;
    uint64_t Words[3] = {};
    uint64_t Masks[3] = {};
};

/// The pattern of user_name.
inline NamePattern MakeNamePattern(const BoundedText<23>& user_name)
{
    NamePattern p;
    p.AnyName = user_name.Length == 1 && user_name.Chars[0] == '*';
    p.Length = user_name.Length;
    char bytes[24] = {}, masks[24] = {};
    std::memcpy(bytes, user_name.Chars, user_name.Length);
    std::memset(masks, 0xFF, user_name.Length);
    std::memcpy(p.Words, bytes, sizeof(p.Words));
    std::memcpy(p.Masks, masks, sizeof(p.Masks));
    return p;
}

/// NameSelected for the record whose kept first line this is, without
/// decoding it: the name is columns 20-42. At least 43 bytes must be readable.
inline bool LineNameSelected(const char* first, size_t length, const NamePattern& user_name)
{
    if (user_name.AnyName) return true;
    size_t name_length = length > 19 ? length - 19 : 0;
    if (name_length > 23) name_length = 23;
    // The length and the first 8 bytes together, the bytes past the name's
    // length masked out: nearly every other name differs there.
    uint64_t head, middle, tail;
    std::memcpy(&head, first + 19, sizeof(head));
    if ((((head ^ user_name.Words[0]) & user_name.Masks[0]) | (name_length ^ user_name.Length)) != 0)
        return false;
    std::memcpy(&middle, first + 27, sizeof(middle));
    std::memcpy(&tail, first + 35, sizeof(tail));
    return (((middle ^ user_name.Words[1]) & user_name.Masks[1]) |
            ((tail ^ user_name.Words[2]) & user_name.Masks[2])) == 0;
}

/// What the record loop selects: the date window, from (inclusive) to
/// (exclusive) as DateKeyOrder values, and the user name; the kind texts of
/// the records it passes are those of Vocabulary.
struct RecordSelection {
    uint64_t       FromOrder = 0;
    uint64_t       ToOrder = 0;
    NamePattern    UserName;
    TextVocabulary Vocabulary = TextVocabulary::Screen;
};

/// The selection of the date keys from_key to to_key (yymmdd, compared as
/// text) and user_name, with the words of vocabulary.
inline RecordSelection SelectRecords(const BoundedText<12>& from_key, const BoundedText<12>& to_key,
                                     const BoundedText<23>& user_name, TextVocabulary vocabulary)
{
    RecordSelection selection;
    selection.FromOrder = DateKeyOrder(from_key);
    selection.ToOrder = DateKeyOrder(to_key);
    selection.UserName = MakeNamePattern(user_name);
    selection.Vocabulary = vocabulary;
    return selection;
}

/// The record loop's walk up to its next selected record. Lines that start no
/// record are passed as ReadLogLine would pass them; a record's lines are
/// read as the loop keeps them, each cut to 50 bytes: ReadLogLine, then
/// ReadSecondLine. Records outside the window are passed, records in it whose
/// name is not selected give only their kind text (DecodeNameAndKind); the
/// selected record's kept lines come back. False at the end of the log.
bool ReadNextSelectedRecord(const RecordSelection& selection, KeptLine& first, KeptLine& second);
/// Forgets the carried-over kind text, the decoded record and the read position,
/// without closing the log (tests, fuzzing).
void ResetActivityLog();
