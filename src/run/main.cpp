// Program entry.
#include "run/run.h"

int main(int argc, char** argv)
{
    RunProgram(argc, argv);
}
