// Report lines: one line per record, put together from the decoded texts or,
// for the usual record, straight from its lines in the log; the two must
// agree byte for byte.
#pragma once
#include <cstddef>

#include "activitylog/record_layout.h"
#include "common/instruction_variants.h"

/// Writes the current record's report line, from Texts.
void WriteReportLine();
/// Writes the lines of count selected records: the usual record straight
/// from its lines, any other through the decoder (report wording).
void WriteRecordLines(const SelectedLines* found, size_t count);

/// The ways of putting record lines together straight from the log, as far
/// as this processor has them.
using LineWriterWays = InstructionVariants<void (*)(const SelectedLines*, size_t), 2>;
/// The ways of putting record lines together this processor has: 0 is with
/// the instructions every x86-64 processor has, the last with the widest it has.
const LineWriterWays& ReportLineWriters();
/// Puts record lines together the way which (below ReportLineWriters().Count;
/// any other: the widest). The widest is taken unless a test chooses.
void UseReportLineWriter(int which);
