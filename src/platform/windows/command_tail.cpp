// Windows command words: the command line read whole, the program's name
// passed over, and the tail turned into code page 437, as DOS handed it over.
#include "win_console.h"

#include "common/command_tail.h"
#include "common/system_text.h"
#include "console/cp437.h"

namespace {

// Room for the longest command line Windows passes on.
char        Tail[32768];
const char* Words[2];

}  // namespace

void CommandTailOf(const wchar_t* line, char* out, size_t capacity)
{
    // The name is quoted when it holds blanks, and then ends at the closing
    // quote; otherwise it ends at the first blank or tab. Quotes in the
    // tail are ordinary characters, as they were to DOS.
    const wchar_t* c = line;
    if (*c == L'"') {
        ++c;
        while (*c != L'\0' && *c != L'"') ++c;
        if (*c == L'"') ++c;
    } else {
        while (*c != L'\0' && *c != L' ' && *c != L'\t') ++c;
    }
    size_t length = 0;
    for (; *c != L'\0' && length + 1 < capacity; ++c) {
        const wchar_t u = *c;
        int           code;
        if (u >= 0xD800 && u <= 0xDFFF) {
            code = '?';
            if (u <= 0xDBFF && c[1] >= 0xDC00 && c[1] <= 0xDFFF) ++c;  // one '?' for the pair
        } else if (u < 0x80) {
            code = u;
        } else {
            code = Cp437FromCodePoint(u);
            if (code < 0) code = '?';
        }
        out[length++] = static_cast<char>(code);
    }
    out[length] = '\0';
}

ProgramArguments ReadProgramArguments(int argc, const char* const* argv)
{
    CommandTailOf(GetCommandLineW(), Tail, sizeof Tail);
    Words[0] = argc > 0 ? argv[0] : "sesrv";
    Words[1] = Tail;
    return ProgramArguments { Tail[0] != '\0' ? 2 : 1, Words };
}

bool CommandLineIsUtf8()
{
    // The tail has been turned into code page 437 already.
    return false;
}
