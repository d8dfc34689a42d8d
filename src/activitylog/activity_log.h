// Activity log: opening it, walking it to the records selected by date and
// name, decoding the current record into the texts the screen and the report show.
#pragma once
#include "common/bounded_text.h"

/// One record's raw fields, cut from its two kept lines at the columns that
/// record_layout.h gives.
struct LogRecord {
    BoundedText<2>  AnsiFlag;   // "Y" or "N"
    BoundedText<10> LoginDate;  // yymmdd
    BoundedText<6>  LoginTime;  // hhmm
    BoundedText<2>  Speed;      // " L" marks a local login
    BoundedText<2>  Kind;       // "-", "+" or "*"
    BoundedText<23> Name;
    BoundedText<12> LogoffDate;  // of the second line
    BoundedText<12> LogoffTime;  // of the second line
};

/// One record's display texts.
struct RecordTexts {
    BoundedText<4>  AnsiText;       // "YES" or "NO "
    BoundedText<10> LoginDateText;  // mm/dd/yy
    BoundedText<6>  LoginTimeText;  // " 9:05"
    BoundedText<4>  LoginAmPm;      // " am " or " pm "
    BoundedText<10> LogoffDateText;
    BoundedText<6>  LogoffTimeText;
    BoundedText<4>  LogoffAmPm;
    BoundedText<12> SpeedText;  // "2400", or the local-entry word
    BoundedText<20> KindText;   // kept from the record before for an unknown code
    BoundedText<23> NameText;
};

/// The wording of the screen cards or of the report lines.
enum class TextVocabulary { Screen, Report };

/// A line as read: at most 80 bytes.
using LogLine = BoundedText<80>;
/// A record's kept line: at most 50 bytes.
using KeptLine = BoundedText<50>;

extern LogRecord   Record;  // overwritten by every decoded record
extern RecordTexts Texts;   // overwritten by every decoded record

/// Opens "ACTIVITY.LOG" in the current directory; a failure ends the run.
void OpenActivityLog();
/// Registers what must be written before a read of the log that may wait
/// for its writer (a FIFO, a pipe, a device), where a reader of our output
/// may be waiting too (nullptr: nothing). A regular file's reads never wait.
void SetBeforeLogWait(void (*before_wait)());
/// The open log's file handle (-1 before it is open).
int LogFileHandle();
/// True when the log read so far holds line feeds and no carriage return
/// at all: its lines end in line feeds alone, so it is one line.
bool LogHasOnlyLineFeeds();
/// Closes the log; a failed close is not reported, since the log is never written.
void CloseActivityLog();
/// Forgets the carried-over kind text, the decoded record, the selection and
/// the read position, without closing the log (tests, fuzzing).
void ResetActivityLog();

/// What the walk selects from now on: records dated from_key (inclusive) to
/// to_key (exclusive), yymmdd compared as text, with the name user_name ("*":
/// every name); none at all when the name matches_nothing (it holds a
/// character that stands for no byte of the log).
void SelectRecords(const BoundedText<12>& from_key, const BoundedText<12>& to_key,
                   const BoundedText<23>& user_name, bool matches_nothing = false);
/// Walks on to the next selected record and keeps its two lines; false at
/// the end of the log.
bool ReadNextSelectedRecord();
/// Fills Record and Texts from the record the walk stopped at, in the words
/// of vocabulary; the records in the window passed on the way there leave
/// their kind text, as decoding each of them would.
void DecodeSelectedRecord(TextVocabulary vocabulary);
/// Fills Record and Texts from a record's two kept lines.
void DecodeRecord(const KeptLine& first, const KeptLine& second, TextVocabulary vocabulary);
