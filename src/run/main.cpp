// Program entry.
#include "common/command_tail.h"
#include "common/standard_handles.h"
#include "run/run.h"

// Hands the arguments to RunProgram, which never returns.
int main(int argc, char** argv)
{
    // Runs before any file opens, as open takes the lowest free descriptor.
    HoldClosedStandardHandles();
    const ProgramArguments arguments = ReadProgramArguments(argc, argv);
    RunProgram(arguments.Count, arguments.Words);
}
