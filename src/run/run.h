// Run control: start-up order, the record loop, the end of the run.
#pragma once

/// The whole run; returns only through one of the exits below.
int RunProgram(int argc, const char* const* argv);
/// Full-screen window again, cursor at the start of row 24.
void RestoreScreen();
/// The normal end: screen restored, files closed, status 0.
[[noreturn]] void EndRun();
/// Brings the screen up to date, puts the terminal back and exits.
[[noreturn]] void ExitProgram(int status);
/// The walk through the log, from its current position to its end.
void RunRecordLoop();
