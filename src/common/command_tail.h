// The words typed after the program's name, as each platform hands them over.
#pragma once

/// Arguments in argv's shape: Words[0] names the program, then the words.
struct ProgramArguments {
    int                Count = 0;
    const char* const* Words = nullptr;
};

/// From main's argc and argv. Unix takes them as the shell split them;
/// Windows reads its command tail whole and hands it on as one argument in
/// UTF-8, to be split at blanks and control characters like any other.
ProgramArguments ReadProgramArguments(int argc, const char* const* argv);
