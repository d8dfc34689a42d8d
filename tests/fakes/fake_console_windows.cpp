// The Windows console's calls faked, behind the same fake terminal: plain
// output is kept as sent, cells go to a screen buffer of their own, and each
// typed byte is one key.
#include "fake_terminal.h"

#include "console/console.h"
#include "platform/windows/win_console.h"

FakeTerminalState FakeTerminal;

namespace {

CHAR_INFO FakeBuffer[kScreenRows][kScreenColumns];

int FakeWriteCells(const CHAR_INFO* cells, int count, int x, int y)
{
    if (FakeTerminal.WriteError != 0) return FakeTerminal.WriteError;
    for (int k = 0; k < count && x + k < kScreenColumns && y < kScreenRows; ++k)
        FakeBuffer[y][x + k] = cells[k];
    return 0;
}

int FakeSetCursor(int, int) { return FakeTerminal.WriteError; }

int FakeScrollUp(int, int, int, int, WORD) { return FakeTerminal.WriteError; }

int FakeBell()
{
    if (FakeTerminal.WriteError != 0) return FakeTerminal.WriteError;
    FakeTerminal.Sent.push_back('\a');
    return 0;
}

int FakeWriteStream(const char* bytes, size_t count)
{
    if (FakeTerminal.WriteError != 0) return FakeTerminal.WriteError;
    FakeTerminal.Sent.append(bytes, count);
    return 0;
}

// An 80x25 buffer that is all window, the cursor at its top left.
int FakeReadInfo(CONSOLE_SCREEN_BUFFER_INFO* info)
{
    *info = CONSOLE_SCREEN_BUFFER_INFO {};
    info->dwSize = { kScreenColumns, kScreenRows };
    info->srWindow = { 0, 0, kScreenColumns - 1, kScreenRows - 1 };
    info->wAttributes = 0x07;
    return FakeTerminal.WriteError;
}

int FakeFill(int, int, int, WORD) { return FakeTerminal.WriteError; }

int FakeLineFeeds(int) { return FakeTerminal.WriteError; }

int FakePlaceWindow(int, int, int, int) { return FakeTerminal.WriteError; }

// After the typed bytes, no keyboard.
int FakeReadInput(INPUT_RECORD* record, DWORD)
{
    if (FakeTerminal.TypedAt == FakeTerminal.Typed.size()) return ERROR_INVALID_HANDLE;
    const unsigned char c = static_cast<unsigned char>(FakeTerminal.Typed[FakeTerminal.TypedAt++]);
    *record = INPUT_RECORD {};
    record->EventType = KEY_EVENT;
    record->Event.KeyEvent.bKeyDown = TRUE;
    record->Event.KeyEvent.wRepeatCount = 1;
    record->Event.KeyEvent.uChar.UnicodeChar = static_cast<WCHAR>(c);
    return 0;
}

}  // namespace

void UseFakeTerminal(bool is_terminal)
{
    FakeTerminal = FakeTerminalState {};
    WinConsole = ConsolePort { FakeWriteCells, FakeSetCursor, FakeScrollUp, FakeBell,      FakeWriteStream,
                               FakeReadInput,  FakeReadInfo,  FakeFill,     FakeLineFeeds, FakePlaceWindow };
    KnownBuffer.IsConsole = is_terminal;
    ResetConsole();
}

void UseSystemTerminal()
{
    WinConsole = kSystemConsole;
    KnownBuffer.IsConsole = false;
    ResetConsole();
}

void TypeKeys(const std::string& bytes)
{
    FakeTerminal.Typed = bytes;
    FakeTerminal.TypedAt = 0;
}
