// Windows command words: the command line read whole, the program's name
// passed over, and the tail handed on in UTF-8, every character as typed.
#include "win_console.h"

#include "common/command_tail.h"
#include "common/system_text.h"
#include "console/utf8.h"

namespace {

// Room for the longest command line Windows passes on, each UTF-16 unit
// taking at most 3 bytes.
char        Tail[3 * 32768];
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
    while (*c != L'\0') {
        uint32_t u = static_cast<uint16_t>(*c++);
        if (u >= 0xD800 && u <= 0xDBFF && *c >= 0xDC00 && *c <= 0xDFFF)
            u = 0x10000 + ((u - 0xD800) << 10) + (static_cast<uint16_t>(*c++) - 0xDC00u);
        else if (u >= 0xD800 && u <= 0xDFFF)
            u = 0xFFFD;  // half a pair has no UTF-8 form, and must not become a '?'
        char   bytes[4];
        size_t n = EncodeUtf8(u, bytes);
        if (length + n + 1 > capacity) break;  // whole characters only
        for (size_t i = 0; i < n; ++i) out[length++] = bytes[i];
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

bool CommandLineIsUtf8() { return true; }

// The words are UTF-8, read as such: never asked to read them otherwise.
bool CommandLineIsInLocale() { return false; }

size_t DecodeInLocale(const char*, size_t, LocaleCharacter*, size_t) { return 0; }

bool UnknownNameCharactersMatchNothing()
{
    // Typed as characters: one that code page 437 lacks stands for no byte
    // of the log at all.
    return true;
}

// The console is written in UTF-16 and a plain stream in UTF-8, whatever
// the console's code page.
bool LocaleIsUtf8() { return true; }

// Never asked: the locale counts as UTF-8 (above).
void EncodeInLocale(const uint32_t*, size_t count, LocaleBytes* out)
{
    for (size_t i = 0; i < count; ++i) out[i].Length = 0;
}
