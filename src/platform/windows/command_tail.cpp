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

// The words are UTF-8, read as such.
bool CommandLineIsInLocale() { return false; }

size_t DecodeInLocale(const char* text, size_t count, LocaleCharacter* out, size_t room)
{
    size_t i = 0, n = 0;
    while (i < count && n < room) {
        uint32_t     u = 0;
        const size_t width = DecodeUtf8(text + i, count - i, &u);
        out[n++] = width != 0 ? LocaleCharacter { u, static_cast<uint8_t>(width) }
                              : LocaleCharacter { kNoCodePoint, 1 };
        i += width != 0 ? width : 1;
    }
    return n;
}

bool UnknownNameCharactersMatchNothing()
{
    // Typed as characters: one that code page 437 lacks stands for no byte
    // of the log at all.
    return true;
}

// The console is written in UTF-16 and a plain stream in UTF-8, whatever
// the console's code page.
bool LocaleIsUtf8() { return true; }

void EncodeInLocale(const uint32_t* code_points, size_t count, LocaleBytes* out)
{
    for (size_t i = 0; i < count; ++i) {
        char   bytes[4];
        size_t length = EncodeUtf8(code_points[i], bytes);
        out[i].Length = 0;
        if (length > sizeof out[i].Bytes) continue;
        for (size_t k = 0; k < length; ++k) out[i].Bytes[k] = bytes[k];
        out[i].Length = static_cast<uint8_t>(length);
    }
}
