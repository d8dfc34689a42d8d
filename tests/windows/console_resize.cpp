// A test helper: runs a command in this console and, while it runs, gives
// the console's window other sizes, as a user dragging its edge would:
//   console_resize.exe COLUMNS ROWS [COLUMNS ROWS...] -- COMMAND...
// Each size is set when a file RESIZE.NOW appears in the current folder,
// which is then removed, so a test sets the sizes when it is ready for
// them. Ends with the command's exit status; 2 when it is not understood.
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
    if (count % 2 != 0) return 2;
    STARTUPINFOW        start = {};
    PROCESS_INFORMATION process = {};
    start.cb = sizeof start;
    if (!CreateProcessW(nullptr, command + 4, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process))
        return 2;
    for (int k = 0; k < count; k += 2) {
        while (GetFileAttributesW(L"RESIZE.NOW") == INVALID_FILE_ATTRIBUTES) {
            if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;
        }
        if (!Resize(steps[k], steps[k + 1])) return 2;
        DeleteFileW(L"RESIZE.NOW");
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
