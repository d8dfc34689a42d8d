// The locale's character encoding, which the command line's words arrive in
// and the user's terminal shows.
#include "common/system_text.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>

bool CommandLineIsUtf8() { return LocaleIsUtf8(); }

bool LocaleIsUtf8()
{
    const char* locale = std::setlocale(LC_CTYPE, "");
    bool        utf8 = locale != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    // Nothing else of the run depends on the locale: keep it the plain one.
    std::setlocale(LC_CTYPE, "C");
    return utf8;
}

// The words are bytes: what code page 437 lacks stays as typed.
bool UnknownNameCharactersMatchNothing() { return false; }
