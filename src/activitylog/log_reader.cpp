// Activity log reading: OpenActivityLog, AtEndOfLog, ReadLogLine, ReadSecondLine,
// SelectRecords, ReadSelectedRecords, ReadNextSelectedRecord, StopAtRecord,
// CloseActivityLog, ResetActivityLog, LogFileHandle.
//
// ---- Scanning ---- ---- Line-end maps ---- ---- Blocks ---- ---- Lines ----
// ---- The walk ---- ---- Opening, closing and forgetting ----
#include "activitylog/record_lines.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "activitylog/log_blocks.h"
#include "common/files.h"
#include "common/run_end.h"

RecordSelection Selection;
SelectedLines   StoppedRecord;

namespace {

constexpr char   kCarriageReturn = 13;
constexpr char   kLineFeed = 10;
constexpr size_t kLogLineBytes = sizeof(LogLine {}.Chars);
constexpr size_t kKeptLineBytes = sizeof(KeptLine {}.Chars);
static_assert(kLogBlockSlack >= kLogLineBytes, "a line is copied whole from any position in a block");

// Before the first block, the walk's block stands for one with no bytes and
// nothing before it.
constexpr char     kNoBytes[2] = {};
constexpr uint64_t kNoCrs[2] = {};
constexpr uint32_t kNoStarts[1] = { kPastAnyStart };

// The log is read a block at a time; Pos..End is what is left unread of the
// last block. A Ctrl-Z cuts End short and stops all further reading, so the
// bytes behind it are never looked at.
struct LogReader {
    bool   IsOpen = false;
    int    Handle = -1;
    bool   MayWait = false;     // a FIFO, a pipe or a device: a read may wait for the writer
    bool   NoMoreData = false;  // physical end or Ctrl-Z reached
    size_t Pos = 0;
    size_t End = 0;
    size_t NextStart = 0;  // into StartList: no entry before it lies past Pos
    char   Carried = 0;    // the kind code the records passed since the last selected one carry over
    // The block the walk is in: its bytes, CR map and record starts.
    const char*     Bytes = kNoBytes + 2;
    const uint64_t* CrMap = kNoCrs;
    const uint32_t* StartList = kNoStarts;
    // A record whose lines crossed a block's end, read the careful way: its
    // lines lie here, valid until the walk goes on.
    KeptLine CrossedFirst;
    KeptLine CrossedSecond;
};

LogReader Log;
void (*BeforeLogWait)() = nullptr;

// ---- Scanning ----

// Index of the first CR in the count bytes from start, or count. Most lines
// are short, so where SSE2 is at hand their first bytes are scanned right
// here, which costs less than a call; the rest goes to memchr.
inline size_t FindCarriageReturn(const char* start, size_t count)
{
    size_t scanned = 0;
#if defined(__SSE2__)
    constexpr size_t kInlineScan = 128;
    const __m128i    crs = _mm_set1_epi8(kCarriageReturn);
    size_t           inline_end = count < kInlineScan ? count : kInlineScan;
    for (; scanned < inline_end; scanned += 16) {
        // May look up to 15 bytes past count, into the slack; a CR there does not count.
        __m128i  bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + scanned));
        unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, crs)));
        if (hits != 0) {
            size_t at = scanned + static_cast<size_t>(std::countr_zero(hits));
            return at < count ? at : count;
        }
    }
    if (scanned >= count) return count;
#endif
    const void* cr = std::memchr(start + scanned, kCarriageReturn, count - scanned);
    return cr ? static_cast<size_t>(static_cast<const char*>(cr) - start) : count;
}

// ---- Line-end maps ----

// The 64 bits of map from bit at on; at must not lie past End.
uint64_t MarksFrom(const uint64_t* map, size_t at)
{
    size_t   w = at / 64;
    unsigned shift = static_cast<unsigned>(at % 64);
    // Shifting by 64 is undefined, so the high word goes in two steps.
    return map[w] >> shift | (map[w + 1] << 1) << (63 - shift);
}

// The first listed start at from or after it, or kPastAnyStart.
size_t NextListedStart(size_t from)
{
    while (Log.StartList[Log.NextStart] < from) ++Log.NextStart;
    return Log.StartList[Log.NextStart];
}

// ---- Blocks ----

// Takes the next block, or ends the run with the error of its failed read.
void FillLogBuffer()
{
    // Everything due from what was read so far is out before a wait that
    // may last: a live log can stall for hours.
    if (Log.MayWait && BeforeLogWait != nullptr) BeforeLogWait();
    const LogBlock& block = NextLogBlock();
    CheckFile(block.Error, kPlaceReadLog);
    Log.Bytes = BlockBytes(block);
    Log.CrMap = block.CrMap;
    Log.StartList = block.StartList;
    Log.Pos = 0;
    Log.End = block.End;
    Log.NextStart = 0;
    Log.NoMoreData = block.Last;
}

// True when at least one byte of the log is buffered at Pos.
bool LogByteAvailable()
{
    while (Log.Pos == Log.End) {
        if (!Log.IsOpen || Log.NoMoreData) return false;
        FillLogBuffer();
    }
    return true;
}

// ---- Lines ----

// The first count bytes from start (at most 80) as a kept line, copied as one
// fixed-size block.
void KeepLineBytes(LogLine& line, const char* start, size_t count)
{
    std::memcpy(line.Chars, start, kLogLineBytes);
    line.Length = static_cast<uint8_t>(count < kLogLineBytes ? count : kLogLineBytes);
}

// Takes the line's bytes up to the next CR, Ctrl-Z or end of the log, at most
// 80 of them, across blocks, and stops there: the rest of the line is left unread.
LogLine ReadLineStart()
{
    LogLine line;
    while (line.Length < kLogLineBytes && LogByteAvailable()) {
        size_t room = kLogLineBytes - line.Length;
        size_t avail = Log.End - Log.Pos;
        size_t scan = avail < room ? avail : room;
        size_t take = FindCarriageReturn(Log.Bytes + Log.Pos, scan);
        Append(line, Log.Bytes + Log.Pos, take);
        Log.Pos += take;
        if (take < scan) break;  // at the CR
    }
    return line;
}

// Passes the unkept rest of the line and its end (CR, and an LF right after
// it), across blocks. Stops in front of a Ctrl-Z, which AtEndOfLog then reports.
void SkipPastLineEnd()
{
    while (LogByteAvailable()) {
        size_t avail = Log.End - Log.Pos;
        size_t at = FindCarriageReturn(Log.Bytes + Log.Pos, avail);
        Log.Pos += at;
        if (at == avail) continue;
        ++Log.Pos;
        if (LogByteAvailable() && Log.Bytes[Log.Pos] == kLineFeed) ++Log.Pos;
        return;
    }
}

}  // namespace

bool AtEndOfLog() { return Log.Pos == Log.End && !LogByteAvailable(); }

// Most lines lie wholly in the block, their CR and the byte after it too, and
// take one scan; the others go the careful way across blocks.
LogLine ReadLogLine()
{
    LogLine line;  // the one object returned, so it is built in place
    size_t  avail = Log.End - Log.Pos;
    size_t  length = FindCarriageReturn(Log.Bytes + Log.Pos, avail);
    if (length + 1 < avail) {
        KeepLineBytes(line, Log.Bytes + Log.Pos, length);
        Log.Pos += length + 1;
        if (Log.Bytes[Log.Pos] == kLineFeed) ++Log.Pos;
        return line;
    }
    line = ReadLineStart();
    SkipPastLineEnd();
    return line;
}

LogLine ReadSecondLine()
{
    LogLine line;
    size_t  avail = Log.End - Log.Pos;
    size_t  scan = avail < kLogLineBytes ? avail : kLogLineBytes;
    size_t  length = FindCarriageReturn(Log.Bytes + Log.Pos, scan);
    if (length == scan && scan < kLogLineBytes) {
        line = ReadLineStart();  // the line may go on in the next block
        return line;
    }
    KeepLineBytes(line, Log.Bytes + Log.Pos, length);
    Log.Pos += length;
    return line;
}

// ---- The walk ----

namespace {

// The next record the careful way: line by line, across blocks. Kept out of
// line, so that the usual way needs few registers.
[[gnu::noinline]] bool ReadNextRecordAcrossBlocks(KeptLine& first, KeptLine& second)
{
    if (AtEndOfLog()) return false;
    if (!StartsRecord(Log.Bytes[Log.Pos])) {
        size_t from = Log.Pos + 1;
        for (;;) {
            size_t at = NextListedStart(from);
            if (at < Log.End) {
                Log.Pos = at;
                break;
            }
            Log.Pos = Log.End;
            if (AtEndOfLog()) return false;
            from = 0;  // the list knows from the bytes before the block whether 0 starts a line
        }
    }
    Store(first, ReadLogLine());
    Store(second, ReadSecondLine());
    return true;
}

// The window and name tests of the record loop on a record's kept first line,
// wherever it lies; a record in the window whose name is not selected leaves
// its known kind code in carried. With any_name, the selection's name is
// known to be a lone "*".
template <bool any_name = false>
inline bool Selected(const RecordSelection& selection, const char* first, size_t length, char& carried)
{
    uint64_t key = LineDateOrder(first, length);
    if (key < selection.FromOrder || key >= selection.ToOrder) return false;
    if (any_name || LineNameSelected(first, length, selection.UserName)) return true;
    constexpr size_t kKindAt = kKindColumns.Offset(), kKindEnd = kKindColumns.End();
    char             code = first[kKindAt];
    carried = ((length >= kKindEnd) & KnownKindCode(code)) ? code : carried;
    return false;
}

// The walk within the block, from the record at start on: records are passed
// until capacity of them are selected (their lines noted in found from
// count on) or one must go the careful way; the new count comes back.
// Passing a line is ReadLogLine with its result dropped, so a line that
// starts no record is never looked at: the list says where the next record
// starts and the CR map where its lines end. Most records lie wholly in the
// block and within 64 bytes, both CRs too (ReadSecondLine would keep 80); the
// others go the careful way. The walk's place is kept in locals, and written
// back at the end, so that nothing in the loop is stored where the selection
// or the block might lie.
template <bool any_name>
inline size_t WalkBlock(const RecordSelection& selection, size_t start, char& carried, SelectedLines* found,
                        size_t count, size_t capacity)
{
    static_assert(kLogBlockSlack >= kKeptLineBytes,
                  "a kept line can be read whole from any position in a block");
    const char* const     buffer = Log.Bytes;
    const uint64_t* const cr_map = Log.CrMap;
    const uint32_t* const list = Log.StartList;
    const size_t          end = Log.End;
    size_t                listed = Log.NextStart;
    size_t                pos = Log.Pos;
    while (start < end) {
        // The second line ends at the CR after the first, whether or not an
        // LF begins it, so only the copy waits for that byte.
        uint64_t crs = MarksFrom(cr_map, start);
        uint64_t later_crs = crs & (crs - 1);
        if (later_crs == 0) break;
        const char* line = buffer + start;
        size_t      first_end = start + static_cast<size_t>(std::countr_zero(crs));
        size_t      second_end = start + static_cast<size_t>(std::countr_zero(later_crs));
        size_t      length = first_end - start;
        pos = second_end;
        // The second line was read whole, so the next line starts past its
        // end and is no record: the list knows where the next one starts.
        while (list[listed] <= second_end) ++listed;
        start = list[listed];
        if (Selected<any_name>(selection, line, length < kKeptLineBytes ? length : kKeptLineBytes, carried)) {
            // The lines stay where they are: the block's slack lets 50
            // bytes be read from any line start in it.
            size_t         next = first_end + 1 + (buffer[first_end + 1] == kLineFeed ? 1 : 0);
            size_t         second_length = second_end - next;
            SelectedLines& f = found[count++];
            f.First = KeptLineAt { line,
                                   static_cast<uint8_t>(length < kKeptLineBytes ? length : kKeptLineBytes) };
            f.Second = KeptLineAt { buffer + next,
                                    static_cast<uint8_t>(second_length < kKeptLineBytes ? second_length
                                                                                        : kKeptLineBytes) };
            f.CarriedKind = carried;
            carried = 0;
            if (count == capacity) break;
        }
    }
    Log.Pos = pos;
    Log.NextStart = listed;
    return count;
}

}  // namespace

void SelectRecords(const BoundedText<12>& from_key, const BoundedText<12>& to_key,
                   const BoundedText<23>& user_name, bool matches_nothing)
{
    Selection.FromOrder = DateKeyOrder(from_key);
    Selection.ToOrder = DateKeyOrder(to_key);
    Selection.UserName = MakeNamePattern(user_name, matches_nothing);
}

// The tests of the record loop are made on the bytes in the block, so that a
// record that is passed is never copied; the kind code that the passed
// records carry over is kept with the next selected one, for the decoding.
size_t ReadSelectedRecords(SelectedLines* found, size_t capacity)
{
    const RecordSelection kept_selection = Selection;  // a copy no store of the walk can alias
    KeptLine&             first = Log.CrossedFirst;
    KeptLine&             second = Log.CrossedSecond;
    char                  carried = Log.Carried;
    size_t                count = 0;
    for (;;) {
        size_t start = Log.Pos;  // always a line start
        if (start >= Log.End || !StartsRecord(Log.Bytes[start])) start = NextListedStart(start + 1);
        // Every name, the most common search of all, needs no name test.
        count = kept_selection.UserName.AnyName
                    ? WalkBlock<true>(kept_selection, start, carried, found, count, capacity)
                    : WalkBlock<false>(kept_selection, start, carried, found, count, capacity);
        // The copies of a record that goes the careful way are valid only
        // until the walk goes on: such a record comes alone.
        if (count != 0 || !ReadNextRecordAcrossBlocks(first, second)) break;
        if (Selected(kept_selection, first.Chars, first.Length, carried)) {
            found[0] = SelectedLines { KeptLineAt { first.Chars, first.Length },
                                       KeptLineAt { second.Chars, second.Length }, carried };
            carried = 0;
            count = 1;
            break;
        }
    }
    Log.Carried = carried;
    return count;
}

bool ReadNextSelectedRecord()
{
    SelectedLines one;
    if (ReadSelectedRecords(&one, 1) == 0) {
        StoppedRecord.CarriedKind = 0;
        return false;
    }
    StopAtRecord(one);
    return true;
}

void StopAtRecord(const SelectedLines& record) { StoppedRecord = record; }

// ---- Opening, closing and forgetting ----

void OpenActivityLog()
{
    int handle = -1;
    int err = Files.OpenRead("ACTIVITY.LOG", &handle);
    CheckFile(err, kPlaceOpenLog);
    Log = LogReader {};
    Log.IsOpen = true;
    Log.Handle = handle;
    // A log that cannot be told to be a regular file is taken for one that may wait.
    bool regular = false;
    Log.MayWait = Files.IsRegularFile(handle, &regular) != 0 || !regular;
    StartLogBlocks(handle);
}

void SetBeforeLogWait(void (*before_wait)()) { BeforeLogWait = before_wait; }

void CloseActivityLog()
{
    if (!Log.IsOpen) return;
    // Nothing is ever written to the log, so a close has nothing to report.
    (void)Files.Close(Log.Handle);
    Log = LogReader {};
}

void ResetActivityLog()
{
    Log = LogReader {};
    Selection = RecordSelection {};
    StoppedRecord = SelectedLines {};
    Record = LogRecord {};
    Texts = RecordTexts {};
}

int LogFileHandle() { return Log.IsOpen ? Log.Handle : -1; }
