// The locale's character encoding, which the command line's words arrive in
// and the user's terminal shows.
#include "common/system_text.h"

#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <langinfo.h>

namespace {

// The locale is the user's only while a call needs it: nothing else of the
// run may depend on it.
bool UseUsersLocale() { return std::setlocale(LC_CTYPE, "") != nullptr; }
void UsePlainLocale() { std::setlocale(LC_CTYPE, "C"); }
bool CodesetIsUtf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

#ifdef __STDC_ISO_10646__
// A character the terminal may be sent as it stands: no control code of
// either half of an 8-bit set, and no shift into another set.
bool ShowableAsIs(const char* bytes, size_t length, const std::mbstate_t& state)
{
    for (size_t i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 32 || b == 127 || (b >= 0x80 && b < 0xA0)) return false;
    }
    return std::mbsinit(&state) != 0;
}
#endif

}  // namespace

bool CommandLineIsUtf8() { return LocaleIsUtf8(); }

bool CommandLineIsInLocale()
{
    bool beyond_ascii = false;
    if (UseUsersLocale() && !CodesetIsUtf8()) {
        beyond_ascii = MB_CUR_MAX > 1;
        for (int b = 0x80; b < 0x100 && !beyond_ascii; ++b) {
            const char     byte = static_cast<char>(b);
            wchar_t        w = 0;
            std::mbstate_t state {};
            beyond_ascii = std::mbrtowc(&w, &byte, 1, &state) == 1;
        }
    }
    UsePlainLocale();
    return beyond_ascii;
}

size_t DecodeInLocale(const char* text, size_t count, LocaleCharacter* out, size_t room)
{
    const bool     known = UseUsersLocale();
    std::mbstate_t state {};
    size_t         i = 0, n = 0;
    while (i < count && n < room) {
        wchar_t      w = 0;
        const size_t width = known ? std::mbrtowc(&w, text + i, count - i, &state) : static_cast<size_t>(-1);
        LocaleCharacter& c = out[n++];
        if (width == 0 || width > count - i || width > 255) {
            // No character (or a cut-off one) begins here: the byte stands alone.
            c = { kNoCodePoint, 1 };
            state = std::mbstate_t {};
        } else {
#ifdef __STDC_ISO_10646__
            c = { static_cast<uint32_t>(w), static_cast<uint8_t>(width) };
#else
            c = { w >= 0 && w < 0x80 ? static_cast<uint32_t>(w) : kNoCodePoint, static_cast<uint8_t>(width) };
#endif
        }
        i += c.Width;
    }
    UsePlainLocale();
    return n;
}

bool LocaleIsUtf8()
{
    const bool utf8 = UseUsersLocale() && CodesetIsUtf8();
    UsePlainLocale();
    return utf8;
}

void EncodeInLocale(const uint32_t* code_points, size_t count, LocaleBytes* out)
{
    const bool known = UseUsersLocale();
    for (size_t i = 0; i < count; ++i) {
        LocaleBytes& o = out[i];
        o.Length = 0;
#ifdef __STDC_ISO_10646__
        // A wchar_t is the code point itself.
        char           bytes[MB_LEN_MAX];
        std::mbstate_t state {};
        const size_t   length = known ? std::wcrtomb(bytes, static_cast<wchar_t>(code_points[i]), &state)
                                      : static_cast<size_t>(-1);
        if (length == static_cast<size_t>(-1) || length > sizeof o.Bytes) continue;
        if (!ShowableAsIs(bytes, length, state)) continue;
        std::memcpy(o.Bytes, bytes, length);
        o.Length = static_cast<uint8_t>(length);
#else
        // Without that, only ASCII is sure to be what it seems.
        const uint32_t u = code_points[i];
        if (u < 32 || u >= 127) continue;
        o.Bytes[0] = static_cast<char>(u);
        o.Length = 1;
#endif
    }
    UsePlainLocale();
}

// The words are bytes: what code page 437 lacks stays as typed.
bool UnknownNameCharactersMatchNothing() { return false; }
