// Report: the console notice, the header, one line per selected record, in
// the 128-byte blocks of the report file.
#pragma once

#include <cstddef>

/// Bytes of full blocks handed over in one write on a regular file.
constexpr size_t kReportBatchBytes = 256 * 1024;

/// Notice on the console, report file created, header written.
void StartReport();
/// Walks on to the end of the log and writes the line of every selected
/// record.
void WriteSelectedRecordLines();
/// Writes the full blocks held so far (the last, shorter one waits for the
/// close); a failure ends the run.
void WriteFullReportBlocks();
/// Writes what the buffer holds and closes the report; a failure ends the run.
void CloseReport();
/// Forgets the open report (tests, fuzzing).
void ResetReport();
