// The Unix terminal's byte seam faked.
#include "fake_terminal.h"

#include "console/console.h"
#include "platform/unix/terminal.h"

FakeTerminalState FakeTerminal;

namespace {

int FakeWrite(const char* bytes, size_t count)
{
    if (FakeTerminal.WriteError != 0) return FakeTerminal.WriteError;
    FakeTerminal.Sent.append(bytes, count);
    return 0;
}

// A wait with a timeout ends without a byte; one without finds no keyboard.
int FakeReadByte(unsigned char* out, int timeout_ms)
{
    if (FakeTerminal.TypedAt == FakeTerminal.Typed.size()) return timeout_ms < 0 ? kNoKeyboard : kNoByte;
    *out = static_cast<unsigned char>(FakeTerminal.Typed[FakeTerminal.TypedAt++]);
    return 0;
}

int FakeSize(int* rows, int* columns)
{
    *rows = FakeTerminal.Rows;
    *columns = FakeTerminal.Columns;
    return 0;
}

}  // namespace

void UseFakeTerminal(bool is_terminal)
{
    FakeTerminal = FakeTerminalState {};
    Terminal = TerminalPort { FakeWrite, FakeReadByte, FakeSize };
    KnownTerminal.IsTerminal = is_terminal;
    ResetConsole();
}

void UseSystemTerminal()
{
    Terminal = kUnixTerminal;
    KnownTerminal.IsTerminal = false;
    ResetConsole();
}

void TypeKeys(const std::string& bytes)
{
    FakeTerminal.Typed = bytes;
    FakeTerminal.TypedAt = 0;
}
