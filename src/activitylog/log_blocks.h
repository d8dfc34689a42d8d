// Activity log blocks: the log read a block at a time, each block mapped for
// the walk from record to record.
#pragma once
#include <cstddef>
#include <cstdint>
#include "common/instruction_variants.h"

constexpr size_t kLogBlockSize = 64 * 1024;
/// Bytes of slack behind a block: a kept line (80 bytes) can be copied, and
/// 64 bytes mapped, from any position before its end.
constexpr size_t kLogBlockSlack = 80;
/// Bytes in front of a block: the two bytes of the log that came before it,
/// which tell whether its first bytes start a line, sit right before it.
constexpr size_t kLogBlockFront = 64;
/// Words of line-end map: two past the block's last stay clear, so 64 bits
/// can be taken from any position up to the block's end.
constexpr size_t kLogMapWords = kLogBlockSize / 64 + 2;
/// Record starts written for each word of 64 bytes whether there or not.
constexpr int kListedPerWord = 2;
/// Closes the list of record starts: one past any position in a block.
constexpr uint32_t kPastAnyStart = kLogBlockSize + 1;

/// One block of the log with its maps.
struct LogBlock {
    alignas(64) char Storage[kLogBlockFront + kLogBlockSize + kLogBlockSlack];
    /// Bit i of word w: byte 64 w + i is a CR. Nothing at or past End is marked.
    uint64_t CrMap[kLogMapWords];
    /// Where record lines start after a line end ("Y" or "N" right after a
    /// CR, or after a CR and the LF that belongs to it), in order, closed by
    /// kPastAnyStart. A start follows a CR, so at most every other byte is one.
    uint32_t StartList[kLogBlockSize / 2 + 1 + kListedPerWord];
    size_t   End = 0;       // bytes of the log in the block, cut short at a Ctrl-Z
    bool     Last = false;  // no block follows: the end of the file, a Ctrl-Z or a failed read
    int      Error = 0;     // the failed read's error number (the platform's), for the walk to report
};

/// The bytes of a block (Storage past the front).
inline const char* BlockBytes(const LogBlock& block) { return block.Storage + kLogBlockFront; }

/// Starts reading the log open as handle, from its first byte.
void StartLogBlocks(int handle);
/// Reads the log's next block, in place of the block read before. After a
/// block that is Last, no other may be asked for.
const LogBlock& NextLogBlock();
/// The ways of mapping a block, as far as this processor has them.
using BlockMapperWays = InstructionVariants<void (*)(LogBlock&), 3>;
/// The ways of mapping blocks this processor has: 0 is with the instructions
/// every x86-64 processor has, the last with the widest it has.
const BlockMapperWays& BlockMappers();
/// Maps blocks the way which (below BlockMappers().Count; any other: the
/// widest). The widest is taken unless a test chooses.
void UseBlockMapper(int which);
