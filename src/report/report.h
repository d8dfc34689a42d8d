// Report file: the console notice, the header, one line per record, the 128-byte buffer.
#pragma once

#include <cstddef>

/// Bytes of full blocks handed over in one write on a regular file.
constexpr size_t kReportBatchBytes = 256 * 1024;

/// Notice on the console, report file created, header written.
void StartReport();
/// Writes the current record's report line.
void WriteReportLine();
/// Decodes the record the walk stopped at (report wording) and writes its
/// line: DecodeSelectedRecord then WriteReportLine, the usual record in one pass.
void WriteSelectedRecordLine();
/// Walks on to the end of the log and writes the line of every selected
/// record, as WriteSelectedRecordLine after each ReadNextSelectedRecord.
void WriteSelectedRecordLines();
/// Writes the full blocks held so far (the last, shorter one waits for the
/// close); a failure ends the run.
void WriteFullReportBlocks();
/// Writes what the buffer holds and closes the report; a failure ends the run.
void CloseReport();
/// Forgets the open report (tests, fuzzing).
void ResetReport();
/// How many ways of putting record lines together this processor has: 0 is
/// with the instructions every x86-64 processor has, the last with the
/// widest it has.
int ReportLineWriterCount();
/// Puts record lines together the way which (below ReportLineWriterCount;
/// any other: the widest). The widest is taken unless a test chooses.
void UseReportLineWriter(int which);
