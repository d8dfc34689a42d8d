// Unix command words: the shell has split them already, so argv is taken as it is.
#include "common/command_tail.h"

ProgramArguments ReadProgramArguments(int argc, const char* const* argv)
{
    return ProgramArguments { argc, argv };
}
