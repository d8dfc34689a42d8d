// Activity log reading: OpenActivityLog, AtEndOfLog, ReadLogLine, ReadSecondLine,
// CloseActivityLog, ResetActivityLog.
#include "activitylog/activity_log.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/files.h"
#include "run/run_error.h"

namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kCtrlZ = 26;
constexpr size_t kLogBufferSize = 64 * 1024;
constexpr size_t kLineKept = sizeof(LogLine{}.Chars);

// The log is read a block at a time; Pos..End is what is left unread of the
// last block. A Ctrl-Z cuts End short and stops all further reading, so the
// bytes behind it are never looked at.
struct LogReader {
    bool   IsOpen = false;
    int    Handle = -1;
    bool   NoMoreData = false;  // physical end or Ctrl-Z reached
    size_t Pos = 0;
    size_t End = 0;
};

LogReader Log;
// The slack behind the block lets a kept line be copied, and 16 bytes be
// scanned, from any position before End; what lies past End is ignored.
char LogBuffer[kLogBufferSize + kLineKept];

// ---- Scanning ----

// Index of the first CR in the count bytes from start, or count. Most lines
// are short, so where SSE2 is at hand their first bytes are scanned right
// here, which costs less than a call; the rest goes to memchr.
inline size_t FindCarriageReturn(const char* start, size_t count)
{
    size_t scanned = 0;
#if defined(__SSE2__)
    constexpr size_t kInlineScan = 128;
    const __m128i crs = _mm_set1_epi8(kCarriageReturn);
    size_t inline_end = count < kInlineScan ? count : kInlineScan;
    for (; scanned < inline_end; scanned += 16) {
        // May look up to 15 bytes past count, into the slack; a CR there does not count.
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + scanned));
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

// ---- Blocks ----

void FillLogBuffer()
{
    size_t got = 0;
    int err = Files.Read(Log.Handle, LogBuffer, kLogBufferSize, &got);
    CheckFile(err, kPlaceReadLog);
    if (got > kLogBufferSize) got = kLogBufferSize;  // a misbehaving port must not overrun us
    Log.Pos = 0;
    Log.End = got;
    if (got == 0) {
        Log.NoMoreData = true;
        return;
    }
    if (const void* z = std::memchr(LogBuffer, kCtrlZ, got)) {
        Log.End = static_cast<size_t>(static_cast<const char*>(z) - LogBuffer);
        Log.NoMoreData = true;
    }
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
    std::memcpy(line.Chars, start, kLineKept);
    line.Length = static_cast<uint8_t>(count < kLineKept ? count : kLineKept);
}

// Takes the line's bytes up to the next CR, Ctrl-Z or end of the log, at most
// 80 of them, across blocks, and stops there: the rest of the line is left unread.
LogLine ReadLineStart()
{
    LogLine line;
    while (line.Length < kLineKept && LogByteAvailable()) {
        size_t room = kLineKept - line.Length;
        size_t avail = Log.End - Log.Pos;
        size_t scan = avail < room ? avail : room;
        size_t take = FindCarriageReturn(LogBuffer + Log.Pos, scan);
        Append(line, LogBuffer + Log.Pos, take);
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
        size_t at = FindCarriageReturn(LogBuffer + Log.Pos, avail);
        Log.Pos += at;
        if (at == avail) continue;
        ++Log.Pos;
        if (LogByteAvailable() && LogBuffer[Log.Pos] == kLineFeed) ++Log.Pos;
        return;
    }
}

}  // namespace

void OpenActivityLog()
{
    int handle = -1;
    int err = Files.OpenRead("ACTIVITY.LOG", &handle);
    CheckFile(err, kPlaceOpenLog);
    Log = LogReader{};
    Log.IsOpen = true;
    Log.Handle = handle;
}

bool AtEndOfLog()
{
    return Log.Pos == Log.End && !LogByteAvailable();
}

// Most lines lie wholly in the block, their CR and the byte after it too, and
// take one scan; the others go the careful way across blocks.
LogLine ReadLogLine()
{
    LogLine line;  // the one object returned, so it is built in place
    size_t avail = Log.End - Log.Pos;
    size_t length = FindCarriageReturn(LogBuffer + Log.Pos, avail);
    if (length + 1 < avail) {
        KeepLineBytes(line, LogBuffer + Log.Pos, length);
        Log.Pos += length + 1;
        if (LogBuffer[Log.Pos] == kLineFeed) ++Log.Pos;
        return line;
    }
    line = ReadLineStart();
    SkipPastLineEnd();
    return line;
}

LogLine ReadSecondLine()
{
    LogLine line;
    size_t avail = Log.End - Log.Pos;
    size_t scan = avail < kLineKept ? avail : kLineKept;
    size_t length = FindCarriageReturn(LogBuffer + Log.Pos, scan);
    if (length == scan && scan < kLineKept) {
        line = ReadLineStart();  // the line may go on in the next block
        return line;
    }
    KeepLineBytes(line, LogBuffer + Log.Pos, length);
    Log.Pos += length;
    return line;
}

void CloseActivityLog()
{
    if (!Log.IsOpen) return;
    // Nothing is ever written to the log, so a close has nothing to report.
    (void)Files.Close(Log.Handle);
    Log = LogReader{};
}

void ResetActivityLog()
{
    Log = LogReader{};
    Record = LogRecord{};
    Texts = RecordTexts{};
}

int LogFileHandle()
{
    return Log.IsOpen ? Log.Handle : -1;
}
