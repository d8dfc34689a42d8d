// The console device faked (the Unix terminal's byte seam, or the Windows
// console's calls): what the console sends is kept, and keys are typed from
// a text. On Windows, Sent holds the plain stream and the bell, and each
// typed byte is one key.
#pragma once
#include <cstddef>
#include <string>

/// The fake terminal. Sent collects every byte written; Typed is served as
/// key bytes in order, and after its end a key wait finds no keyboard.
struct FakeTerminalState {
    std::string Sent;
    std::string Typed;
    size_t      TypedAt = 0;
    int         WriteError = 0;  // returned by every write when not 0
    int         Rows = 25;       // the size the terminal reports
    int         Columns = 80;
    bool        IsTerminal = true;  // what the back end finds standard output to be
};

extern FakeTerminalState FakeTerminal;

/// Empties the fake terminal, points the byte seam at it and starts the
/// console afresh (on Unix as StartFakeConsole with a vt100); is_terminal
/// says whether it shows cells or takes plain text.
void UseFakeTerminal(bool is_terminal);
/// Unix: the console started as the program starts it, on whatever the
/// byte seam points at, with TERM set to term (TMUX and STY unset) and a
/// UTF-8 locale or the plain one. The test process's signal dispositions
/// are left as they were.
void StartFakeConsole(bool is_terminal, const char* term, bool utf8);
/// Points the byte seam back at the real terminal and resets the console.
void UseSystemTerminal();
/// The keys to type from now on.
void TypeKeys(const std::string& bytes);
