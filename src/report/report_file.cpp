// Report file: StartReportFile, the writes of full blocks and batches
// (WriteBatch, WriteFullReportBlocks), their failures, CloseReportFile,
// CloseReportEarly, ResetReport.
//
// ---- Writing ---- ---- Opening and closing ----
#include "report/report_file.h"

#include <cassert>
#include <cstring>

#include "activitylog/activity_log.h"
#include "common/system_text.h"
#include "console/cp437.h"

ReportFile ReportOutput;

namespace {

// ---- Writing ----

// A report shown on a terminal must not let the log's bytes act on it: each
// byte goes out as its glyph, and only the report's own line ends stay CR LF.
// The log's lines end at a CR, so every CR is ours, and a LF is ours only
// right after one. A terminal is no regular file: it gets one block at a time.
int WriteGlyphs(const char* bytes, size_t count, size_t* written)
{
    char   glyphs[kReportBlockBytes * 3];
    size_t length = 0;
    for (size_t i = 0; i < count; ++i) {
        const auto c = static_cast<uint8_t>(bytes[i]);
        if (c == '\r' || (c == '\n' && ReportOutput.AfterCr)) glyphs[length++] = static_cast<char>(c);
        else length += AppendGlyph(c, glyphs + length, ReportOutput.Utf8);
        ReportOutput.AfterCr = c == '\r';
    }
    size_t put = 0;
    int    err = Files.Write(ReportOutput.Handle, glyphs, length, &put);
    *written = put == length ? count : 0;
    return err;
}

// Ends the run for a write of count bytes from the buffer's start that took
// only written of them or failed: at the first block not wholly written, as
// if each block had been written alone. The rest is dropped.
[[noreturn]] void FailWrite(int err, size_t count, size_t written)
{
    size_t     block = (written < count ? written : count - 1) / kReportBlockBytes;
    ErrorPlace place = ReportOutput.Places[block];
    // A Ctrl-C that stops a write before it starts ends the run as if it had
    // come just before the last block of it: the blocks before that one were
    // due earlier, so they stay held for the break's end to write.
    size_t keep = err == kFileBreak && written == 0 ? (count - 1) / kReportBlockBytes * kReportBlockBytes : 0;
    ReportOutput.Full = keep;
    HeldWrites.Count.store(keep, std::memory_order_release);
    ReportOutput.Used = keep;
    if (err != 0) CheckFile(err, place);
    RunTimeError(101, place);
}

// Writes the first count bytes of the buffer and moves the rest to its start.
// Out of line: the loops that fill the buffer call it seldom.
[[gnu::noinline]] void WriteFromBuffer(size_t count)
{
    size_t written = 0;
    assert((!ReportOutput.ToTerminal || count <= kReportBlockBytes) && "a terminal gets one block at a time");
    int err = ReportOutput.ToTerminal
                  ? WriteGlyphs(ReportOutput.Buffer, count, &written)
                  : Files.Write(ReportOutput.Handle, ReportOutput.Buffer, count, &written);
    if (err != 0 || written < count) FailWrite(err, count, written);
    // Nothing is held while the bytes move; then the offset is moved on.
    ReportOutput.Full = 0;
    HeldWrites.Count.store(0, std::memory_order_release);
    ReportOutput.Used -= count;
    std::memmove(ReportOutput.Buffer, ReportOutput.Buffer + count, ReportOutput.Used);
    ReportOutput.Written += count;
    HeldWrites.Start.store(ReportOutput.Written, std::memory_order_release);
}

}  // namespace

void WriteBatch(size_t used, size_t full, size_t placed, ErrorPlace place)
{
    EndLineRun(LineRun { ReportOutput.Buffer, used, full, placed, ReportOutput.Limit, place });
    WriteFromBuffer(full);
}

// Held full blocks go out before an early end: they would have been on the
// disk before anything that ends the run.
void WriteFullReportBlocks()
{
    if (ReportOutput.Handle >= 0 && ReportOutput.Full > 0) WriteFromBuffer(ReportOutput.Full);
}

// ---- Opening and closing ----

void StartReportFile(int handle, bool to_terminal, bool regular)
{
    ReportOutput.Handle = handle;
    ReportOutput.ToTerminal = to_terminal;
    ReportOutput.AfterCr = false;
    ReportOutput.Utf8 = !to_terminal || LocaleIsUtf8();
    ReportOutput.Used = ReportOutput.Full = 0;
    ReportOutput.Written = 0;
    ReportOutput.Limit = regular && !to_terminal ? kReportBatchBytes : kReportBlockBytes;
    HeldWrites.Bytes = ReportOutput.Buffer;
    HeldWrites.Start.store(0);
    HeldWrites.Count.store(0);
    if (regular) HeldWrites.Handle.store(handle);
    SetBeforeEnd(CloseReportEarly);
    // Held blocks are due: before the walk waits on a live log, they go out.
    SetBeforeLogWait(WriteFullReportBlocks);
}

// The held full blocks and the last, shorter block go out in one write.
void CloseReportFile()
{
    if (ReportOutput.Handle < 0) return;
    if (ReportOutput.Used > ReportOutput.Full)
        ReportOutput.Places[ReportOutput.Full / kReportBlockBytes] = kPlaceCloseReport;
    if (ReportOutput.Used > 0) WriteFromBuffer(ReportOutput.Used);
    HeldWrites.Handle.store(-1);
    Files.Close(ReportOutput.Handle);  // only a failure to write the rest counts
    ReportOutput.Handle = -1;
}

// An end before the close: the full blocks were due and go out, the last,
// shorter one was not and is dropped, and the file is closed before anything
// else of the end happens.
void CloseReportEarly()
{
    if (ReportOutput.Handle < 0) return;
    WriteFullReportBlocks();
    HeldWrites.Handle.store(-1);
    Files.Close(ReportOutput.Handle);  // only a failure to write counts
    ReportOutput.Handle = -1;
}

void ResetReport()
{
    HeldWrites.Handle.store(-1);
    HeldWrites.Count.store(0);
    SetBeforeEnd(nullptr);
    SetBeforeLogWait(nullptr);
    ReportOutput.Handle = -1;
    ReportOutput.ToTerminal = ReportOutput.AfterCr = false;
    ReportOutput.Utf8 = true;
    ReportOutput.Used = ReportOutput.Full = 0;
    ReportOutput.Written = 0;
    ReportOutput.Limit = kReportBatchBytes;
    // As a fresh run has them: a block whose place was never noted must not
    // pass for one that was.
    for (ErrorPlace& place : ReportOutput.Places) place = ErrorPlace {};
}
