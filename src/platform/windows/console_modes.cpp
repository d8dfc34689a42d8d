// Windows console modes and breaks: the console's calls, the Ctrl-C and
// Ctrl-Break handler, and taking the console over and giving it back.
//
// ---- The console's calls ---- ---- Breaks ---- ---- Start and stop ----
#include "win_console.h"

#include <fcntl.h>
#include <io.h>
#include <cstdio>
#include "common/files.h"
#include "common/run_end.h"

BufferState           Buffer;
volatile sig_atomic_t BreakRequested = 0;

namespace {

HANDLE Output = INVALID_HANDLE_VALUE;  // standard output
HANDLE Input = INVALID_HANDLE_VALUE;   // the console's keyboard, whatever stdin is
HANDLE BreakEvent = nullptr;           // set by the handler: wakes the key wait
HANDLE MainThread = nullptr;           // the run's thread, whose waiting file call a break cancels
DWORD  SavedInputMode = 0;
bool   InputModeSaved = false;
bool   Started = false;
bool   Ending = false;  // shutting down: write failures no longer reported

int LastError()
{
    DWORD e = GetLastError();
    return e != 0 ? static_cast<int>(e) : ERROR_GEN_FAILURE;
}

// ---- The console's calls ----

int SystemWriteCells(const CHAR_INFO* cells, int count, int x, int y)
{
    SMALL_RECT region = { static_cast<SHORT>(x), static_cast<SHORT>(y), static_cast<SHORT>(x + count - 1),
                          static_cast<SHORT>(y) };
    COORD      size = { static_cast<SHORT>(count), 1 };
    return WriteConsoleOutputW(Output, cells, size, COORD { 0, 0 }, &region) ? 0 : LastError();
}

int SystemSetCursor(int x, int y)
{
    COORD at = { static_cast<SHORT>(x), static_cast<SHORT>(y) };
    return SetConsoleCursorPosition(Output, at) ? 0 : LastError();
}

int SystemScrollUp(int left, int right, int top, int bottom, WORD fill)
{
    SMALL_RECT moved = { static_cast<SHORT>(left), static_cast<SHORT>(top + 1), static_cast<SHORT>(right),
                         static_cast<SHORT>(bottom) };
    SMALL_RECT clip = { static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
                        static_cast<SHORT>(bottom) };
    CHAR_INFO  blank;
    blank.Char.UnicodeChar = L' ';
    blank.Attributes = fill;
    COORD to = { static_cast<SHORT>(left), static_cast<SHORT>(top) };
    return ScrollConsoleScreenBufferW(Output, &moved, &clip, to, &blank) ? 0 : LastError();
}

int SystemBell()
{
    DWORD written = 0;
    return WriteConsoleW(Output, L"\a", 1, &written, nullptr) ? 0 : LastError();
}

int SystemWriteStream(const char* bytes, size_t count)
{
    while (count > 0) {
        DWORD chunk = count > 0x10000 ? 0x10000 : static_cast<DWORD>(count);
        DWORD written = 0;
        if (!WriteFile(Output, bytes, chunk, &written, nullptr)) return LastError();
        if (written == 0) return ERROR_WRITE_FAULT;
        bytes += written;
        count -= written;
    }
    return 0;
}

int SystemReadInput(INPUT_RECORD* record)
{
    if (Input == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
    for (;;) {
        HANDLE waits[2] = { Input, BreakEvent };
        DWORD  count = BreakEvent != nullptr ? 2 : 1;
        DWORD  r = WaitForMultipleObjects(count, waits, FALSE, INFINITE);
        if (r == WAIT_OBJECT_0 + 1 || BreakRequested) return kInputBreak;
        if (r != WAIT_OBJECT_0) return LastError();
        DWORD got = 0;
        if (!ReadConsoleInputW(Input, record, 1, &got)) return LastError();
        if (got == 1) return 0;
    }
}

// ---- Breaks ----

// Runs on a thread of its own, so it only sets the flag and wakes the key
// wait; the console acts on the break at its next write or key read.
BOOL WINAPI OnControl(DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        if (BreakRequested < 2) BreakRequested = BreakRequested + 1;
        if (BreakEvent != nullptr) SetEvent(BreakEvent);
        // A file call waiting on a pipe or a device gives up and reports it.
        if (MainThread != nullptr) CancelSynchronousIo(MainThread);
        return TRUE;
    }
    // The console is closing, or the session ends: the process goes now,
    // with the full report blocks still held in memory written first.
    WriteHeldOutput();
    if (InputModeSaved) SetConsoleMode(Input, SavedInputMode);
    return FALSE;
}

void OpenInput()
{
    Input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
    if (Input == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0;
    if (!GetConsoleMode(Input, &mode)) return;
    SavedInputMode = mode;
    InputModeSaved = true;
    // Keys one by one as records: no line editing or echo, no escape
    // sequences for cursor keys, no mouse or window events; Ctrl-C stays a
    // break for the handler.
    mode &= ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
                                ENABLE_WINDOW_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
    mode |= ENABLE_PROCESSED_INPUT;
    SetConsoleMode(Input, mode);
}

}  // namespace

const ConsolePort kSystemConsole = {
    SystemWriteCells, SystemSetCursor, SystemScrollUp, SystemBell, SystemWriteStream, SystemReadInput,
};
ConsolePort WinConsole = kSystemConsole;

void CheckConsole(int error)
{
    if (error != 0 && !Ending) RunTimeError(FileErrorNumber(error), kPlaceConsoleWrite);
}

// ---- Start and stop ----

DeviceStart StartDevice()
{
    DeviceStart start;
    Started = true;
    Ending = false;
    // The run-time error report goes out as the Unix build writes it: '\n'
    // line ends, never translated to CR LF on a pipe or in a file.
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
    // A failing drive is reported as an error, never with a dialog.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    Output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (BreakEvent == nullptr) BreakEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (MainThread == nullptr &&
        !DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &MainThread, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        MainThread = nullptr;
    SetConsoleCtrlHandler(OnControl, TRUE);
    OpenInput();
    CONSOLE_SCREEN_BUFFER_INFO info;
    Buffer.IsConsole = Output != INVALID_HANDLE_VALUE && Output != nullptr &&
                       GetConsoleScreenBufferInfo(Output, &info);
    if (!Buffer.IsConsole) return start;
    return PlaceDisplayMemory(info);
}

DeviceStart PlaceDisplayMemory(const CONSOLE_SCREEN_BUFFER_INFO& info)
{
    DeviceStart start;
    Buffer.StartAttributes = info.wAttributes;
    // Display memory lies over the visible window, moved down when the
    // cursor stands below its 25th row, so the cursor's row is the last one.
    const int cursor_x = info.dwCursorPosition.X, cursor_y = info.dwCursorPosition.Y;
    Buffer.Left = info.srWindow.Left;
    Buffer.Top = info.srWindow.Top;
    if (cursor_y - Buffer.Top >= kScreenRows) Buffer.Top = cursor_y - (kScreenRows - 1);
    if (cursor_y < Buffer.Top) Buffer.Top = cursor_y;
    Buffer.Rows = info.dwSize.Y - Buffer.Top < kScreenRows ? info.dwSize.Y - Buffer.Top : kScreenRows;
    Buffer.Columns = info.dwSize.X - Buffer.Left < kScreenColumns ? info.dwSize.X - Buffer.Left
                                                                  : kScreenColumns;
    int column = cursor_x - Buffer.Left + 1, row = cursor_y - Buffer.Top + 1;
    start.Column = column < 1 ? 1 : column > kScreenColumns ? kScreenColumns : column;
    start.Row = row;
    Buffer.ShownX = Buffer.ShownY = 0;  // send the cursor once
    return start;
}

void StopDevice()
{
    if (!Started) return;
    Started = false;
    Ending = true;
    if (Buffer.IsConsole) SendChanges();
    else SendStream();
    // Cells went out with their own colours and the console's own colours
    // were never changed; only the keyboard's mode is put back.
    if (InputModeSaved) SetConsoleMode(Input, SavedInputMode);
    InputModeSaved = false;
    if (Input != INVALID_HANDLE_VALUE) CloseHandle(Input);
    Input = INVALID_HANDLE_VALUE;
}

void ResetDevice()
{
    bool is_console = Buffer.IsConsole;
    WORD attributes = Buffer.StartAttributes;
    Buffer = BufferState {};
    Buffer.IsConsole = is_console;
    Buffer.StartAttributes = attributes;
    ResetKeyInput();
    ResetScreenOutput();
}

bool DeviceShowsCells() { return Buffer.IsConsole; }

void DiscardPendingKeys()
{
    ResetKeyInput();
    if (Input != INVALID_HANDLE_VALUE) FlushConsoleInputBuffer(Input);
}
