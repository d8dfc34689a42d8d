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
#include "console/plain_stream.h"

KnownBufferState  KnownBuffer;
ConsoleModesState Modes;

namespace {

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
    return WriteConsoleOutputW(Modes.Output, cells, size, COORD { 0, 0 }, &region) ? 0 : LastError();
}

int SystemSetCursor(int x, int y)
{
    COORD at = { static_cast<SHORT>(x), static_cast<SHORT>(y) };
    return SetConsoleCursorPosition(Modes.Output, at) ? 0 : LastError();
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
    return ScrollConsoleScreenBufferW(Modes.Output, &moved, &clip, to, &blank) ? 0 : LastError();
}

int SystemBell()
{
    DWORD written = 0;
    return WriteConsoleW(Modes.Output, L"\a", 1, &written, nullptr) ? 0 : LastError();
}

int SystemWriteStream(const char* bytes, size_t count)
{
    while (count > 0) {
        DWORD chunk = count > 0x10000 ? 0x10000 : static_cast<DWORD>(count);
        DWORD written = 0;
        if (!WriteFile(Modes.Output, bytes, chunk, &written, nullptr)) return LastError();
        if (written == 0) return ERROR_WRITE_FAULT;
        bytes += written;
        count -= written;
    }
    return 0;
}

int SystemReadInput(INPUT_RECORD* record, DWORD milliseconds)
{
    if (Modes.Input == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
    for (;;) {
        HANDLE waits[2] = { Modes.Input, Modes.BreakEvent };
        DWORD  count = Modes.BreakEvent != nullptr ? 2 : 1;
        DWORD  r = WaitForMultipleObjects(count, waits, FALSE, milliseconds);
        if (r == WAIT_OBJECT_0 + 1 || BreakRequested) return kInputBreak;
        if (r == WAIT_TIMEOUT) return kInputNone;
        if (r != WAIT_OBJECT_0) return LastError();
        DWORD got = 0;
        if (!ReadConsoleInputW(Modes.Input, record, 1, &got)) return LastError();
        if (got == 1) return 0;
    }
}

int SystemReadInfo(CONSOLE_SCREEN_BUFFER_INFO* info)
{
    return GetConsoleScreenBufferInfo(Modes.Output, info) ? 0 : LastError();
}

int SystemFill(int x, int y, int count, WORD attributes)
{
    COORD at = { static_cast<SHORT>(x), static_cast<SHORT>(y) };
    DWORD done = 0;
    if (!FillConsoleOutputCharacterW(Modes.Output, L' ', static_cast<DWORD>(count), at, &done))
        return LastError();
    return FillConsoleOutputAttribute(Modes.Output, attributes, static_cast<DWORD>(count), at, &done)
               ? 0
               : LastError();
}

int SystemLineFeeds(int count)
{
    for (; count > 0; --count) {
        DWORD written = 0;
        if (!WriteConsoleW(Modes.Output, L"\n", 1, &written, nullptr)) return LastError();
    }
    return 0;
}

int SystemPlaceWindow(int left, int top, int right, int bottom)
{
    SMALL_RECT window = { static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
                          static_cast<SHORT>(bottom) };
    return SetConsoleWindowInfo(Modes.Output, TRUE, &window) ? 0 : LastError();
}

void OpenInput();

}  // namespace

// ---- Breaks ----

// Runs on a thread of its own, so it only sets the flag and wakes the key
// wait; the console acts on the break at its next write or key read.
BOOL WINAPI OnConsoleControl(DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        if (BreakRequested < 2) BreakRequested = BreakRequested + 1;
        if (Modes.BreakEvent != nullptr) SetEvent(Modes.BreakEvent);
        // A file call waiting on a pipe or a device gives up and reports it.
        if (Modes.MainThread != nullptr) CancelSynchronousIo(Modes.MainThread);
        return TRUE;
    }
    // The console is closing, or the session ends: the process goes now,
    // with the full report blocks still held in memory written first.
    WriteHeldOutput();
    if (Modes.InputModeSaved) SetConsoleMode(Modes.Input, Modes.SavedInputMode);
    return FALSE;
}

namespace {

void OpenInput()
{
    Modes.Input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (Modes.Input == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0;
    if (!GetConsoleMode(Modes.Input, &mode)) return;
    Modes.SavedInputMode = mode;
    Modes.InputModeSaved = true;
    // Keys one by one as records: no line editing or echo, no escape
    // sequences for cursor keys, no mouse events; the window's new sizes,
    // so the screen can be painted again; Ctrl-C stays a break for the
    // handler.
    mode &= ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
                                ENABLE_VIRTUAL_TERMINAL_INPUT);
    mode |= ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT;
    SetConsoleMode(Modes.Input, mode);
}

}  // namespace

const ConsolePort kSystemConsole = {
    SystemWriteCells, SystemSetCursor, SystemScrollUp, SystemBell,      SystemWriteStream,
    SystemReadInput,  SystemReadInfo,  SystemFill,     SystemLineFeeds, SystemPlaceWindow,
};
ConsolePort WinConsole = kSystemConsole;

void CheckConsole(int error)
{
    if (WriteFailureEnds(error, Modes.Life)) RunTimeError(FileErrorNumber(error), kPlaceConsoleWrite);
}

// ---- Start and stop ----

DeviceStart StartDevice()
{
    DeviceStart start;
    Modes.Life = DeviceLife::Started;
    // The run-time error report goes out as the Unix build writes it: '\n'
    // line ends, never translated to CR LF on a pipe or in a file.
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
    // A failing drive is reported as an error, never with a dialog.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    Modes.Output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (Modes.BreakEvent == nullptr) Modes.BreakEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (Modes.MainThread == nullptr &&
        !DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &Modes.MainThread, 0,
                         FALSE, DUPLICATE_SAME_ACCESS))
        Modes.MainThread = nullptr;
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    OpenInput();
    CONSOLE_SCREEN_BUFFER_INFO info;
    KnownBuffer.IsConsole = Modes.Output != INVALID_HANDLE_VALUE && Modes.Output != nullptr &&
                            GetConsoleScreenBufferInfo(Modes.Output, &info);
    if (!KnownBuffer.IsConsole) return start;
    return PlaceDisplayMemory(WindowAtCursor(info));
}

CONSOLE_SCREEN_BUFFER_INFO WindowAtCursor(const CONSOLE_SCREEN_BUFFER_INFO& info)
{
    // A console may leave its cursor outside the window (below it, after
    // Enter on the window's last row): whatever is written there would be
    // out of sight, and a cursor kept inside would stand on the user's own
    // text. The window goes to the cursor, as a write there takes it.
    const SMALL_RECT& w = info.srWindow;
    const int         y = info.dwCursorPosition.Y, height = w.Bottom - w.Top + 1;
    int               top = w.Top;
    if (y > w.Bottom) top = y - height + 1;
    if (y < w.Top) top = y;
    if (top == w.Top) return info;
    CheckConsole(WinConsole.PlaceWindow(w.Left, top, w.Right, top + height - 1));
    CONSOLE_SCREEN_BUFFER_INFO now = {};
    CheckConsole(WinConsole.ReadInfo(&now));
    return now;
}

DeviceStart PlaceDisplayMemory(const CONSOLE_SCREEN_BUFFER_INFO& info)
{
    DeviceStart start;
    KnownBuffer.StartAttributes = info.wAttributes;
    // Display memory lies over the visible window, moved down when the
    // cursor stands below the last row it can show there, so the cursor's
    // row is the last one.
    const int cursor_x = info.dwCursorPosition.X, cursor_y = info.dwCursorPosition.Y;
    const int height = info.srWindow.Bottom - info.srWindow.Top + 1;
    const int rows = height < kScreenRows ? height : kScreenRows;
    int       top = info.srWindow.Top;
    if (cursor_y - top >= rows) top = cursor_y - (rows - 1);
    if (cursor_y < top) top = cursor_y;
    FitDisplayMemory(info, info.srWindow.Left, top);
    int column = cursor_x - KnownBuffer.Left + 1, row = cursor_y - KnownBuffer.Top + 1;
    start.Column = column < 1 ? 1 : column > kScreenColumns ? kScreenColumns : column;
    start.Row = row;
    KnownBuffer.FreeRow = row + (column > 1 ? 1 : 0);
    return start;
}

void FitDisplayMemory(const CONSOLE_SCREEN_BUFFER_INFO& info, int left, int top)
{
    KnownBufferState& b = KnownBuffer;
    const int         height = info.srWindow.Bottom - top + 1, width = info.srWindow.Right - left + 1;
    b.Left = left;
    b.Top = top;
    b.Width = info.dwSize.X;
    b.Height = info.dwSize.Y;
    b.WindowBottom = info.srWindow.Bottom;
    b.Rows = info.dwSize.Y - top < height ? info.dwSize.Y - top : height;
    if (b.Rows > kScreenRows) b.Rows = kScreenRows;
    if (b.Rows < 1) b.Rows = 1;
    b.Columns = info.dwSize.X - left < width ? info.dwSize.X - left : width;
    if (b.Columns > kScreenColumns) b.Columns = kScreenColumns;
    if (b.Columns < 1) b.Columns = 1;
    b.ShownX = b.ShownY = 0;  // send the cursor once
}

void StopDevice()
{
    if (Modes.Life != DeviceLife::Started) return;
    Modes.Life = DeviceLife::Ending;
    if (KnownBuffer.IsConsole) {
        SendChanges();
        if (!KnownBuffer.HandedOver) HandBackCursor();
    } else SendStream();
    // Cells went out with their own colours and the console's own colours
    // were never changed; only the keyboard's mode is put back.
    if (Modes.InputModeSaved) SetConsoleMode(Modes.Input, Modes.SavedInputMode);
    Modes.InputModeSaved = false;
    if (Modes.Input != INVALID_HANDLE_VALUE) CloseHandle(Modes.Input);
    Modes.Input = INVALID_HANDLE_VALUE;
}

void ResetDevice()
{
    bool is_console = KnownBuffer.IsConsole;
    WORD attributes = KnownBuffer.StartAttributes;
    KnownBuffer = KnownBufferState {};
    KnownBuffer.IsConsole = is_console;
    KnownBuffer.StartAttributes = attributes;
    ResetKeyInput();
}

bool DeviceShowsCells() { return KnownBuffer.IsConsole; }

void DiscardPendingKeys()
{
    ResetKeyInput();
    if (Modes.Input != INVALID_HANDLE_VALUE) FlushConsoleInputBuffer(Modes.Input);
}
