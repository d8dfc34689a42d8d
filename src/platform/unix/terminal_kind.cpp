// What a terminal takes, from its name and what its environment says of it.
#include "terminal.h"

#include <cstring>

namespace {

bool StartsWith(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

}  // namespace

TerminalKind TerminalKindFrom(const char* term, const char* tmux, const char* sty, bool utf8_locale)
{
    TerminalKind kind;
    kind.Utf8 = utf8_locale;
    // An editor's shell buffer says "dumb": plain text only.
    kind.Escapes = term != nullptr && term[0] != '\0' && strcmp(term, "dumb") != 0;
    if (!kind.Escapes) return kind;
    // GNU screen has an alternate screen only with "altscreen on", and does
    // not say so; it sets STY, which a program inside it inherits even from
    // within tmux. tmux gives its panes the same name and has one.
    if (StartsWith(term, "screen")) {
        kind.Alternate = tmux != nullptr && sty == nullptr;
        return kind;
    }
    for (const char* name :
         { "xterm", "tmux", "rxvt", "alacritty", "kitty", "foot", "wezterm", "vte", "konsole" })
        if (StartsWith(term, name)) kind.Alternate = true;
    return kind;
}
