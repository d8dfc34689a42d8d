// Report file: the 128-byte blocks in which the report reaches the disk, the
// batches that hand many of them over at once, and the door through which
// the report's lines go in.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/files.h"
#include "common/run_end.h"
#include "report/report.h"

// The report is made of 128-byte blocks: a block is due when it is full and
// the last, shorter one at the close. A failed block ends the run at the
// statement during which it filled. On a regular file the full blocks are
// gathered and handed over many at a time, which leaves the same bytes on the
// disk; a pipe or a device gets each block as soon as it is full, since
// someone may be waiting for it there.
constexpr size_t kReportBlockBytes = 128;
static_assert(kReportBatchBytes >= kReportBlockBytes && kReportBatchBytes % kReportBlockBytes == 0,
              "a batch is a whole number of blocks");
constexpr size_t kReportBatchBlocks = kReportBatchBytes / kReportBlockBytes;
/// The longest line the door takes: so a line fills one block at most.
constexpr size_t kLongestReportLine = kReportBlockBytes;
/// Room behind a batch: a line is put together there with every piece copied
/// at its full capacity, which may reach past its end.
constexpr size_t kReportLineRoom = 256;

struct ReportFile {
    int        Handle = -1;
    bool       ToTerminal = false;  // the report is shown on a terminal
    bool       Utf8 = true;         // on a terminal: glyphs in UTF-8, else as ASCII
    bool       AfterCr = false;     // on a terminal: the last byte sent was a CR
    char       Buffer[kReportBatchBytes + kReportLineRoom];
    size_t     Used = 0;                    // bytes in Buffer; below Limit between statements
    size_t     Full = 0;                    // of them, in full blocks not yet written
    size_t     Limit = kReportBatchBytes;   // full blocks are written when they reach this
    uint64_t   Written = 0;                 // bytes before Buffer, all on the disk
    ErrorPlace Places[kReportBatchBlocks];  // the statement during which each held block filled
};

/// The open report's blocks; only this room's door writes it.
extern ReportFile ReportOutput;

/// Takes the created file as the report: handle, and whether it is a terminal
/// (each byte then goes out as its glyph) and a regular file (full blocks
/// then go out in batches). An end of the run before the close first writes
/// the held full blocks (CloseReportEarly).
void StartReportFile(int handle, bool to_terminal, bool regular);
/// Writes the held full blocks and the last, shorter block, and closes the
/// file; a failed write ends the run.
void CloseReportFile();
/// For an end before the close: writes the held full blocks, drops the last,
/// shorter block and closes the file; a failed write ends the run.
void CloseReportEarly();

/// Out of line, for the door below: the full blocks reach the batch's limit,
/// their places noted; they are written.
void WriteBatch(size_t used, size_t full, size_t placed, ErrorPlace place);

// ---- The door for lines ----

/// A run of lines put in the buffer during statements at one place, the fill
/// kept in registers between the lines: the record's Used and Full, and the
/// full blocks below Placed with their places noted. A run ends before
/// anything else looks at the buffer.
struct LineRun {
    char*      Buffer;
    size_t     Used;
    size_t     Full;
    size_t     Placed;
    size_t     Limit;
    ErrorPlace Place;
};

/// Starts a run of lines, each put during a statement at place.
[[gnu::always_inline]] inline LineRun StartLineRun(ErrorPlace place)
{
    return LineRun { ReportOutput.Buffer, ReportOutput.Used,  ReportOutput.Full,
                     ReportOutput.Full,   ReportOutput.Limit, place };
}

/// Room for the next line, of at most kLongestReportLine bytes, behind what
/// the buffer holds; kReportLineRoom bytes may be written there.
[[gnu::always_inline]] inline char* ReserveLine(const LineRun& run) { return run.Buffer + run.Used; }

/// The line reserved now ends at end. A block is due when it is full: the
/// line filled one if the bytes past the full blocks reach a block's size
/// (a line fills one at most, about every other line, in no order a branch
/// could guess: so the count moves on by arithmetic). The full blocks go out
/// when they reach the limit.
[[gnu::always_inline]] inline void CommitLine(LineRun& run, const char* end)
{
    run.Used = static_cast<size_t>(end - run.Buffer);
    run.Full += static_cast<size_t>(run.Used - run.Full >= kReportBlockBytes) * kReportBlockBytes;
    HeldWrites.Count.store(run.Full, std::memory_order_release);
    if (run.Full == run.Limit) [[unlikely]] {
        WriteBatch(run.Used, run.Full, run.Placed, run.Place);
        run.Used = ReportOutput.Used;
        run.Placed = run.Full = ReportOutput.Full;
    }
}

/// Ends the run: the places of the blocks that filled during it are noted,
/// and the fill goes back to the record.
[[gnu::always_inline]] inline void EndLineRun(const LineRun& run)
{
    for (size_t block = run.Placed / kReportBlockBytes; block < run.Full / kReportBlockBytes; ++block)
        ReportOutput.Places[block] = run.Place;
    ReportOutput.Used = run.Used;
    ReportOutput.Full = run.Full;
}

/// One line on its own, put together at ReserveLine() and committed during
/// the statement at place.
[[gnu::always_inline]] inline char* ReserveLine() { return ReportOutput.Buffer + ReportOutput.Used; }
[[gnu::always_inline]] inline void  CommitLine(const char* end, ErrorPlace place)
{
    LineRun run = StartLineRun(place);
    CommitLine(run, end);
    EndLineRun(run);
}
