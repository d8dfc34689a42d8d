// Program entry.
#include "common/command_tail.h"
#include "run/run.h"

int main(int argc, char** argv)
{
    const ProgramArguments arguments = ReadProgramArguments(argc, argv);
    RunProgram(arguments.Count, arguments.Words);
}
