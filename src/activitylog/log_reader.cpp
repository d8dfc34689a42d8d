// Activity log reading: OpenActivityLog, AtEndOfLog, ReadLogLine, ReadSecondLine,
// ReadNextRecord, ReadNextSelectedRecord, UseBaselineMaps, CloseActivityLog,
// ResetActivityLog.
#include "activitylog/activity_log.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SESRV_AVX2_MAPS 1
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
    size_t NextStart = 0;       // into StartList: no entry before it lies past Pos
};

LogReader Log;
// The slack behind the block lets a kept line be copied, and 16 bytes be
// scanned, from any position before End; what lies past End is ignored. In
// front of the block sit the two bytes of the log that came before it, which
// tell whether its first bytes start a line.
constexpr size_t kFrontPad = 64;
alignas(64) char LogStorage[kFrontPad + kLogBufferSize + kLineKept];
static_assert(kLineKept >= 63, "the maps read whole words of 64 bytes");
char* const LogBuffer = LogStorage + kFrontPad;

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

bool StartsRecord(char c)
{
    return c == 'Y' || c == 'N';
}

// ---- Line-end maps ----
// When a block comes in, one pass marks in a bit map where its CRs lie and
// lists where a record line starts after a line end: "Y" or "N" right after a
// CR, or after a CR and the LF that belongs to it (a CR always ends a line).
// The walk from record to record then looks only at these, never again at
// the lines in between.

// Two words past the block's last stay clear, so 64 bits can be taken from
// any position up to End.
constexpr size_t kMapWords = kLogBufferSize / 64 + 2;
uint64_t CrMap[kMapWords];  // bit i of word w: byte 64 w + i is a CR

// Where records start after a line end, in order, closed by one past any
// index. A start follows a CR, so at most every other byte is one. For each
// word the first kListed entries are written whether there or not, the
// unused ones past the count.
constexpr uint32_t kPastAnyStart = kLogBufferSize + 1;
constexpr int kListed = 2;
uint32_t StartList[kLogBufferSize / 2 + 1 + kListed];

// The masks of one word of 64 bytes: bit k set where byte k is that byte.
struct WordMasks {
    uint64_t Cr, Lf, YesNo;
};

[[gnu::always_inline]] inline WordMasks MasksOf(const char* bytes)
{
    WordMasks m = {};
#if defined(__SSE2__)
    const __m128i crs = _mm_set1_epi8(kCarriageReturn), lfs = _mm_set1_epi8(kLineFeed);
    const __m128i ys = _mm_set1_epi8('Y'), ns = _mm_set1_epi8('N');
    for (int k = 0; k < 4; ++k) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
        auto bits = [&](__m128i hits) {
            return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits))) << (16 * k);
        };
        m.Cr |= bits(_mm_cmpeq_epi8(v, crs));
        m.Lf |= bits(_mm_cmpeq_epi8(v, lfs));
        m.YesNo |= bits(_mm_or_si128(_mm_cmpeq_epi8(v, ys), _mm_cmpeq_epi8(v, ns)));
    }
#else
    for (int k = 0; k < 64; ++k) {
        uint64_t bit = uint64_t{1} << k;
        if (bytes[k] == kCarriageReturn) m.Cr |= bit;
        if (bytes[k] == kLineFeed) m.Lf |= bit;
        if (bytes[k] == 'Y' || bytes[k] == 'N') m.YesNo |= bit;
    }
#endif
    return m;
}

#if SESRV_AVX2_MAPS
#define SESRV_AVX2 __attribute__((target("avx2,bmi,popcnt")))
// The same with 32-byte compares, where the processor has them.
SESRV_AVX2 WordMasks MasksOfAvx2(const char* bytes)
{
    const __m256i crs = _mm256_set1_epi8(kCarriageReturn), lfs = _mm256_set1_epi8(kLineFeed);
    const __m256i ys = _mm256_set1_epi8('Y'), ns = _mm256_set1_epi8('N');
    __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
    auto bits = [](__m256i low_hits, __m256i high_hits) SESRV_AVX2 {
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(low_hits))) |
               static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high_hits))) << 32;
    };
    WordMasks m;
    m.Cr = bits(_mm256_cmpeq_epi8(low, crs), _mm256_cmpeq_epi8(high, crs));
    m.Lf = bits(_mm256_cmpeq_epi8(low, lfs), _mm256_cmpeq_epi8(high, lfs));
    m.YesNo = bits(_mm256_or_si256(_mm256_cmpeq_epi8(low, ys), _mm256_cmpeq_epi8(low, ns)),
                   _mm256_or_si256(_mm256_cmpeq_epi8(high, ys), _mm256_cmpeq_epi8(high, ns)));
    return m;
}
#endif

// Maps bytes 0..End-1 of the block, from the two bytes in front of it on.
// Each word's masks come from masks_of, inlined into the loop. Reads up to 63
// bytes past End, into the slack.
template <WordMasks (*masks_of)(const char*)>
inline void MapWords()
{
    const char* b = LogBuffer;
    const size_t words = (Log.End + 63) / 64;
    // Carried from one word to the next: the byte before is a CR, or is the LF of a CR.
    uint64_t after_cr = b[-1] == kCarriageReturn;
    uint64_t after_crlf = b[-1] == kLineFeed && b[-2] == kCarriageReturn;
    uint32_t* list = StartList;
    for (size_t w = 0; w < words; ++w) {
        WordMasks m = masks_of(b + 64 * w);
        uint64_t cr_before = m.Cr << 1 | after_cr;
        uint64_t crlf = m.Lf & cr_before;
        uint64_t crlf_before = crlf << 1 | after_crlf;
        uint64_t starts = m.YesNo & (cr_before | crlf_before);
        CrMap[w] = m.Cr;
        after_cr = m.Cr >> 63;
        after_crlf = crlf >> 63;
        // A word rarely holds more than kListed starts (a record takes more
        // than 32 bytes), so that many are written without a branch to guess.
        const uint32_t base = static_cast<uint32_t>(64 * w);
        const int n = std::popcount(starts);
        for (int k = 0; k < kListed; ++k) {
            list[k] = base + static_cast<uint32_t>(std::countr_zero(starts));
            starts &= starts - 1;
            // Hidden from the compiler, which would otherwise test for the
            // last start and so bring back the branch.
            __asm__("" : "+r"(starts));
        }
        for (int k = kListed; k < n; ++k) {
            list[k] = base + static_cast<uint32_t>(std::countr_zero(starts));
            starts &= starts - 1;
        }
        list += n;
    }
    // The last word's bytes past End are not part of the log.
    while (list != StartList && list[-1] >= Log.End) --list;
    *list = kPastAnyStart;
}

// Flattened, so that the masks are taken inside the loop, in registers.
#if SESRV_AVX2_MAPS
SESRV_AVX2 __attribute__((flatten)) void MapWordsAvx2()
{
    MapWords<MasksOfAvx2>();
}
#endif

__attribute__((flatten)) void MapWordsBase()
{
    MapWords<MasksOf>();
}

// Chosen once, by what the processor has, unless a test has chosen.
void (*MapBlockWords)() = nullptr;

void ChooseMapper()
{
    MapBlockWords = MapWordsBase;
#if SESRV_AVX2_MAPS
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt"))
        MapBlockWords = MapWordsAvx2;
#endif
}

// Maps the block up to End; nothing past End is marked.
void MapBlock()
{
    if (MapBlockWords == nullptr) ChooseMapper();
    MapBlockWords();
    size_t last = Log.End / 64;
    if (size_t tail = Log.End % 64; tail != 0) CrMap[last++] &= (uint64_t{1} << tail) - 1;
    CrMap[last] = CrMap[last + 1] = 0;
}

// The 64 bits of map from bit at on; at must not lie past End.
uint64_t MarksFrom(const uint64_t* map, size_t at)
{
    size_t w = at / 64;
    unsigned shift = static_cast<unsigned>(at % 64);
    // Shifting by 64 is undefined, so the high word goes in two steps.
    return map[w] >> shift | (map[w + 1] << 1) << (63 - shift);
}

// The first listed start at from or after it, or kPastAnyStart.
size_t NextListedStart(size_t from)
{
    while (StartList[Log.NextStart] < from) ++Log.NextStart;
    return StartList[Log.NextStart];
}

// ---- Blocks ----

void FillLogBuffer()
{
    // The last two bytes so far go in front of the new block (a block of one
    // byte or none passes on what it had in front of it).
    char before_last = LogBuffer[static_cast<ptrdiff_t>(Log.End) - 2];
    char last = LogBuffer[static_cast<ptrdiff_t>(Log.End) - 1];
    LogBuffer[-2] = before_last;
    LogBuffer[-1] = last;
    size_t got = 0;
    int err = Files.Read(Log.Handle, LogBuffer, kLogBufferSize, &got);
    CheckFile(err, kPlaceReadLog);
    if (got > kLogBufferSize) got = kLogBufferSize;  // a misbehaving port must not overrun us
    Log.Pos = 0;
    Log.End = got;
    Log.NextStart = 0;
    if (got == 0) {
        Log.NoMoreData = true;
        StartList[0] = kPastAnyStart;
        return;
    }
    if (const void* z = std::memchr(LogBuffer, kCtrlZ, got)) {
        Log.End = static_cast<size_t>(static_cast<const char*>(z) - LogBuffer);
        Log.NoMoreData = true;
    }
    MapBlock();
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

// The same for a record's kept line (at most 50 bytes).
void KeepRecordBytes(KeptLine& line, const char* start, size_t count)
{
    constexpr size_t kKept = sizeof(line.Chars);
    std::memcpy(line.Chars, start, kKept);
    line.Length = static_cast<uint8_t>(count < kKept ? count : kKept);
}

// The same for a record's first line, whose fields are read right after: the
// date key (columns 3-10), the kind (18) and the name (20-42, as 16 and 8
// bytes). A read that spans two of the copy's stores waits until both have
// reached the cache, so the line goes in four 16-byte pieces laid out for
// these reads: columns 4-19, then 1-16 over them, 20-35 and 35-50.
void KeepFirstLineBytes(KeptLine& line, const char* start, size_t count)
{
#if defined(__SSE2__)
    auto move16 = [&](size_t at) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line.Chars + at),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + at)));
    };
    move16(3);
    move16(0);
    move16(19);
    move16(34);
    constexpr size_t kKept = sizeof(line.Chars);
    static_assert(kKept == 50);
    line.Length = static_cast<uint8_t>(count < kKept ? count : kKept);
#else
    KeepRecordBytes(line, start, count);
#endif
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
    LogBuffer[-2] = LogBuffer[-1] = 0;  // nothing comes before the log
    StartList[0] = kPastAnyStart;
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

namespace {

// The careful way of ReadNextRecord: line by line, across blocks. Kept out of
// line, so that the usual way needs few registers.
[[gnu::noinline]] bool ReadNextRecordAcrossBlocks(KeptLine& first, KeptLine& second)
{
    if (!LogByteAvailable()) return false;
    if (!StartsRecord(LogBuffer[Log.Pos])) {
        size_t from = Log.Pos + 1;
        for (;;) {
            size_t at = NextListedStart(from);
            if (at < Log.End) {
                Log.Pos = at;
                break;
            }
            Log.Pos = Log.End;
            if (!LogByteAvailable()) return false;
            from = 0;  // the list knows from the bytes before the block whether 0 starts a line
        }
    }
    Store(first, ReadLogLine());
    Store(second, ReadSecondLine());
    return true;
}

}  // namespace

// Passing a line is ReadLogLine with its result dropped, so a line that
// starts no record is never copied: the list says where the next record
// starts and the CR map where its lines end. Most records lie wholly in the
// block and within 64 bytes, both CRs too (ReadSecondLine would keep 80); the
// others go the careful way.
bool ReadNextRecord(KeptLine& first, KeptLine& second)
{
    size_t start = Log.Pos;  // always a line start
    const size_t end = Log.End;
    // A second line that starts like a record is in the list too, so the
    // search goes from past Pos.
    if (start >= end || !StartsRecord(LogBuffer[start])) start = NextListedStart(start + 1);
    if (start < end) {
        // Both line ends are among the CRs in the 64 bytes from the start:
        // the second line ends at the CR after the first, whether or not an
        // LF begins it, so only the copy waits for that byte.
        uint64_t crs = MarksFrom(CrMap, start);
        uint64_t later_crs = crs & (crs - 1);
        if (later_crs != 0) {
            size_t first_end = start + static_cast<size_t>(std::countr_zero(crs));
            size_t second_end = start + static_cast<size_t>(std::countr_zero(later_crs));
            size_t next = first_end + 1 + (LogBuffer[first_end + 1] == kLineFeed ? 1 : 0);
            KeepFirstLineBytes(first, LogBuffer + start, first_end - start);
            KeepRecordBytes(second, LogBuffer + next, second_end - next);
            Log.Pos = second_end;
            return true;
        }
    }
    return ReadNextRecordAcrossBlocks(first, second);
}

namespace {

// The window and name tests of the record loop on a record's kept first line,
// wherever it lies; a record in the window whose name is not selected leaves
// its known kind code in carried.
inline bool Selected(const RecordSelection& selection, const char* first, size_t length, char& carried)
{
    uint64_t key = LineDateOrder(first, length);
    if (key < selection.FromOrder || key >= selection.ToOrder) return false;
    if (LineNameSelected(first, length, selection.UserName)) return true;
    char code = first[17];
    carried = length >= 18 && KnownKindCode(code) ? code : carried;
    return false;
}

}  // namespace

// ReadNextRecord, with the tests of the record loop made on the bytes in the
// block, so that a record that is passed is never copied; the kind text that
// the passed records carry over is set once, on the way out.
bool ReadNextSelectedRecord(const RecordSelection& selection, KeptLine& first, KeptLine& second)
{
    constexpr size_t kKept = sizeof(first.Chars);
    char carried = 0;
    bool found = false;
    for (;;) {
        size_t start = Log.Pos;
        const size_t end = Log.End;
        if (start >= end || !StartsRecord(LogBuffer[start])) start = NextListedStart(start + 1);
        if (start < end) {
            uint64_t crs = MarksFrom(CrMap, start);
            uint64_t later_crs = crs & (crs - 1);
            if (later_crs != 0) {
                const char* line = LogBuffer + start;
                size_t first_end = start + static_cast<size_t>(std::countr_zero(crs));
                size_t second_end = start + static_cast<size_t>(std::countr_zero(later_crs));
                size_t length = first_end - start;
                Log.Pos = second_end;
                if (!Selected(selection, line, length < kKept ? length : kKept, carried)) continue;
                size_t next = first_end + 1 + (LogBuffer[first_end + 1] == kLineFeed ? 1 : 0);
                KeepFirstLineBytes(first, line, length);
                KeepRecordBytes(second, LogBuffer + next, second_end - next);
                found = true;
                break;
            }
        }
        if (!ReadNextRecordAcrossBlocks(first, second)) break;
        if (Selected(selection, first.Chars, first.Length, carried)) {
            found = true;
            break;
        }
    }
    if (carried != 0) DecodeKindCode(carried, selection.Vocabulary);
    return found;
}

void UseBaselineMaps(bool baseline)
{
    if (baseline) MapBlockWords = MapWordsBase;
    else ChooseMapper();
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
    LogBuffer[-2] = LogBuffer[-1] = 0;
    StartList[0] = kPastAnyStart;
    Record = LogRecord{};
    Texts = RecordTexts{};
}

int LogFileHandle()
{
    return Log.IsOpen ? Log.Handle : -1;
}
