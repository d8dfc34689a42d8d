// A test helper: runs a command in this console and, while it runs, gives
// the console's window other sizes, as a user dragging its edge would:
//   console_resize.exe DELAY_MS COLUMNS ROWS [DELAY_MS COLUMNS ROWS...] -- COMMAND...
// Each size is set that many milliseconds after the one before (or the
// start). Ends with the command's exit status; 2 when it is not understood.
#include <windows.h>

#include <cwchar>

namespace {

bool Resize(int columns, int rows)
{
    HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    CONSOLE_SCREEN_BUFFER_INFO info;
    bool                       ok = GetConsoleScreenBufferInfo(out, &info);
    COORD                      size = { static_cast<SHORT>(columns), static_cast<SHORT>(rows) };
    SMALL_RECT window = { 0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1) };
    // The window must fit in the buffer at every step.
    if (ok && (columns < info.dwSize.X || rows < info.dwSize.Y))
        ok = SetConsoleWindowInfo(out, TRUE, &window) && SetConsoleScreenBufferSize(out, size);
    else if (ok) ok = SetConsoleScreenBufferSize(out, size) && SetConsoleWindowInfo(out, TRUE, &window);
    CloseHandle(out);
    return ok;
}

}  // namespace

int main()
{
    wchar_t* line = GetCommandLineW();
    wchar_t* command = std::wcsstr(line, L" -- ");
    wchar_t* at = std::wcschr(line, L' ');
    if (command == nullptr || at == nullptr) return 2;
    int steps[30], count = 0;
    while (at < command && count < 30) {
        wchar_t* end = nullptr;
        long     value = std::wcstol(at, &end, 10);
        if (end == at) break;
        steps[count++] = static_cast<int>(value);
        at = end;
    }
    if (count % 3 != 0) return 2;
    STARTUPINFOW        start = {};
    PROCESS_INFORMATION process = {};
    start.cb = sizeof start;
    if (!CreateProcessW(nullptr, command + 4, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process))
        return 2;
    for (int k = 0; k < count; k += 3) {
        Sleep(static_cast<DWORD>(steps[k]));
        if (!Resize(steps[k + 1], steps[k + 2])) return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
