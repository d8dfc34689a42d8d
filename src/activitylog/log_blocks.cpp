// Activity log blocks: StartLogBlocks, NextLogBlock, LogHasOnlyLineFeeds,
// BlockMappers, UseBlockMapper.
// Each block is read whole and mapped at once.
//
// ---- Line-end maps ---- ---- Reading a block ----
#include "activitylog/log_blocks.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SESRV_AVX2_MAPS 1
#endif

#include "activitylog/activity_log.h"
#include "common/files.h"
#include "common/instruction_variants.h"

namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kCtrlZ = 26;
static_assert(kLogBlockSlack >= 63, "the maps read whole words of 64 bytes");

// ---- Line-end maps ----
// When a block comes in, one pass marks in a bit map where its CRs lie and
// lists where a record line starts after a line end. The walk from record to
// record then looks only at these, never again at the lines in between.

// The masks of one word of 64 bytes: bit k set where byte k is that byte.
struct WordMasks {
    uint64_t Cr, Lf, YesNo, CtrlZ;
};

[[gnu::always_inline]] inline WordMasks MasksOf(const char* bytes)
{
    WordMasks m = {};
#if defined(__SSE2__)
    const __m128i crs = _mm_set1_epi8(kCarriageReturn), lfs = _mm_set1_epi8(kLineFeed);
    const __m128i ys = _mm_set1_epi8('Y'), ns = _mm_set1_epi8('N'), zs = _mm_set1_epi8(kCtrlZ);
    for (int k = 0; k < 4; ++k) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
        auto    bits = [&](__m128i hits) {
            return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits))) << (16 * k);
        };
        m.Cr |= bits(_mm_cmpeq_epi8(v, crs));
        m.Lf |= bits(_mm_cmpeq_epi8(v, lfs));
        m.YesNo |= bits(_mm_or_si128(_mm_cmpeq_epi8(v, ys), _mm_cmpeq_epi8(v, ns)));
        m.CtrlZ |= bits(_mm_cmpeq_epi8(v, zs));
    }
#else
    for (int k = 0; k < 64; ++k) {
        uint64_t bit = uint64_t { 1 } << k;
        if (bytes[k] == kCarriageReturn) m.Cr |= bit;
        if (bytes[k] == kLineFeed) m.Lf |= bit;
        if (bytes[k] == 'Y' || bytes[k] == 'N') m.YesNo |= bit;
        if (bytes[k] == kCtrlZ) m.CtrlZ |= bit;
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
    const __m256i ys = _mm256_set1_epi8('Y'), ns = _mm256_set1_epi8('N'), zs = _mm256_set1_epi8(kCtrlZ);
    __m256i       low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    __m256i       high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
    auto          bits = [](__m256i low_hits, __m256i high_hits) SESRV_AVX2 {
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(low_hits))) |
               static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high_hits))) << 32;
    };
    WordMasks m;
    m.Cr = bits(_mm256_cmpeq_epi8(low, crs), _mm256_cmpeq_epi8(high, crs));
    m.Lf = bits(_mm256_cmpeq_epi8(low, lfs), _mm256_cmpeq_epi8(high, lfs));
    m.YesNo = bits(_mm256_or_si256(_mm256_cmpeq_epi8(low, ys), _mm256_cmpeq_epi8(low, ns)),
                   _mm256_or_si256(_mm256_cmpeq_epi8(high, ys), _mm256_cmpeq_epi8(high, ns)));
    m.CtrlZ = bits(_mm256_cmpeq_epi8(low, zs), _mm256_cmpeq_epi8(high, zs));
    return m;
}

#define SESRV_AVX512 __attribute__((target("avx512f,avx512bw,bmi,popcnt")))
// With 64-byte compares straight into masks, where the processor has them.
SESRV_AVX512 WordMasks MasksOfAvx512(const char* bytes)
{
    const __m512i v = _mm512_loadu_si512(bytes);
    WordMasks     m;
    m.Cr = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(kCarriageReturn));
    m.Lf = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(kLineFeed));
    m.YesNo = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('Y')) |
              _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('N'));
    m.CtrlZ = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(kCtrlZ));
    return m;
}
#endif

// Maps bytes 0..End-1 of the block, from the two bytes in front of it on,
// and cuts End short at a Ctrl-Z, which makes the block the Last. Each
// word's masks come from masks_of, inlined into the loop. Reads up to 63
// bytes past End, into the slack.
template <WordMasks (*masks_of)(const char*)>
inline void MapWords(LogBlock& block)
{
    const char* b = BlockBytes(block);
    size_t      words = (block.End + 63) / 64;
    // Carried from one word to the next: the byte before is a CR, or is the LF of a CR.
    uint64_t  after_cr = b[-1] == kCarriageReturn;
    uint64_t  after_crlf = b[-1] == kLineFeed && b[-2] == kCarriageReturn;
    uint64_t* cr_map = block.CrMap;
    uint32_t* list = block.StartList;
    for (size_t w = 0; w < words; ++w) {
        WordMasks m = masks_of(b + 64 * w);
        // The bytes behind a Ctrl-Z are never looked at: the block ends in
        // this word, whose marks past the Ctrl-Z go below with those past End.
        if (m.CtrlZ != 0) [[unlikely]] {
            size_t at = 64 * w + static_cast<size_t>(std::countr_zero(m.CtrlZ));
            if (at < block.End) {
                block.End = at;
                block.Last = true;
                words = w + 1;
            }
        }
        uint64_t cr_before = m.Cr << 1 | after_cr;
        uint64_t crlf = m.Lf & cr_before;
        uint64_t crlf_before = crlf << 1 | after_crlf;
        uint64_t starts = m.YesNo & (cr_before | crlf_before);
        cr_map[w] = m.Cr;
        after_cr = m.Cr >> 63;
        after_crlf = crlf >> 63;
        // A word rarely holds more than kListedPerWord starts (a record takes
        // more than 32 bytes), so that many are written without a branch to guess.
        const uint32_t base = static_cast<uint32_t>(64 * w);
        const int      n = std::popcount(starts);
        for (int k = 0; k < kListedPerWord; ++k) {
            list[k] = base + static_cast<uint32_t>(std::countr_zero(starts));
            starts &= starts - 1;
            // Hidden from the compiler, which would otherwise test for the
            // last start and so bring back the branch.
            __asm__("" : "+r"(starts));
        }
        for (int k = kListedPerWord; k < n; ++k) {
            list[k] = base + static_cast<uint32_t>(std::countr_zero(starts));
            starts &= starts - 1;
        }
        list += n;
    }
    // The last word's bytes past End are not part of the log.
    while (list != block.StartList && list[-1] >= block.End) --list;
    *list = kPastAnyStart;
}

// Flattened, so that the masks are taken inside the loop, in registers.
#if SESRV_AVX2_MAPS
SESRV_AVX2 __attribute__((flatten)) void   MapWordsAvx2(LogBlock& block) { MapWords<MasksOfAvx2>(block); }
SESRV_AVX512 __attribute__((flatten)) void MapWordsAvx512(LogBlock& block) { MapWords<MasksOfAvx512>(block); }
#endif

__attribute__((flatten)) void MapWordsBase(LogBlock& block) { MapWords<MasksOf>(block); }

// ---- Reading a block ----

struct BlockReader {
    int             Handle = -1;
    char            Before[2] = {};  // the last two bytes of the log read so far
    bool            SawCr = false;   // the log read so far holds a CR
    bool            SawLf = false;   // and a LF
    LogBlock        Block;
    BlockMapperWays Mappers;
};

BlockReader Reader;

// Found once, at the first block or test that asks.
void FindMappers()
{
    BlockMapperWays& mappers = Reader.Mappers;
    if (mappers.Count != 0) return;
#if defined(__SSE2__)
    AddWidestVariant(mappers, MapWordsBase, "SSE2");
#else
    AddWidestVariant(mappers, MapWordsBase, "byte by byte");
#endif
#if SESRV_AVX2_MAPS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt")) {
        AddWidestVariant(mappers, MapWordsAvx2, "AVX2");
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
            AddWidestVariant(mappers, MapWordsAvx512, "AVX-512BW");
    }
#endif
}

// Maps the block up to End, which a Ctrl-Z cuts short; nothing past End is marked.
void MapBlock(LogBlock& block)
{
    TakeChosenVariant(Reader.Mappers)(block);
    size_t last = block.End / 64;
    if (size_t tail = block.End % 64; tail != 0) block.CrMap[last++] &= (uint64_t { 1 } << tail) - 1;
    block.CrMap[last] = block.CrMap[last + 1] = 0;
}

// Looked for only until the first CR, which a log of CR LF lines has in its
// first line: the map says where CRs are, so only a log without any is read
// again, for a LF.
void NoteLineEnds(const LogBlock& block)
{
    for (size_t w = 0; w < (block.End + 63) / 64 && !Reader.SawCr; ++w) Reader.SawCr = block.CrMap[w] != 0;
    if (!Reader.SawCr && !Reader.SawLf)
        Reader.SawLf = std::memchr(BlockBytes(block), kLineFeed, block.End) != nullptr;
}

}  // namespace

void StartLogBlocks(int handle)
{
    FindMappers();
    Reader.Handle = handle;
    // Nothing comes before the log.
    Reader.Before[0] = Reader.Before[1] = 0;
    Reader.SawCr = Reader.SawLf = false;
}

bool LogHasOnlyLineFeeds() { return Reader.SawLf && !Reader.SawCr; }

// A failed read makes the Last block, empty, with its error; a Ctrl-Z makes
// the Last block, cut short in front of it.
const LogBlock& NextLogBlock()
{
    LogBlock& block = Reader.Block;
    char*     bytes = block.Storage + kLogBlockFront;
    bytes[-2] = Reader.Before[0];
    bytes[-1] = Reader.Before[1];
    size_t got = 0;
    block.Error = Files.Read(Reader.Handle, bytes, kLogBlockSize, &got);
    if (block.Error != 0) got = 0;
    block.End = got;
    block.Last = got == 0;
    // A block of one byte or none passes on what it had in front of it.
    if (got >= 2) {
        Reader.Before[0] = bytes[got - 2];
        Reader.Before[1] = bytes[got - 1];
    } else if (got == 1) {
        Reader.Before[0] = Reader.Before[1];
        Reader.Before[1] = bytes[0];
    }
    if (got == 0) {
        block.StartList[0] = kPastAnyStart;
        return block;
    }
    MapBlock(block);
    if (!Reader.SawCr) NoteLineEnds(block);
    return block;
}

const BlockMapperWays& BlockMappers()
{
    FindMappers();
    return Reader.Mappers;
}

void UseBlockMapper(int which)
{
    FindMappers();
    ChooseVariant(Reader.Mappers, which);
}
