// Run control: start-up order, the record loop, the end of the run.
#pragma once

/// The whole run; ends the process through ExitProgram or the error report.
[[noreturn]] void RunProgram(int argc, const char* const* argv);
/// The normal end: the files closed, the report whole, then the screen
/// restored and status 0.
[[noreturn]] void EndRun();
/// The walk through the log, from its current position to its end; true
/// when the user quit at a card.
bool RunRecordLoop();
