// A test helper: runs a command in this console and, while it runs, gives
// the console other sizes, as a user dragging its window's edge or typing
// mode con would:
//   console_resize.exe [start] [b|w] COLUMNS ROWS [[b|w] COLUMNS ROWS...] -- COMMAND...
// Each size is set when a file RESIZE.NOW appears in the current folder,
// which is then removed, so a test sets the sizes when it is ready for
// them; a size after "start" is set before the command starts. A size is
// the buffer's and the window's, set in the order that keeps the window
// inside the buffer; after "b" the buffer's alone, after "w" the window's
// alone. Ends with the command's exit status; 2 when it is not understood.
#include <windows.h>

#include <cwchar>

namespace {

struct Step {
    wchar_t Part;  // 'b' the buffer, 'w' the window, 0 both
    int     Columns, Rows;
    bool    AtStart;
};

bool Resize(const Step& step)
{
    HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    CONSOLE_SCREEN_BUFFER_INFO info;
    bool                       ok = GetConsoleScreenBufferInfo(out, &info);
    COORD                      size = { static_cast<SHORT>(step.Columns), static_cast<SHORT>(step.Rows) };
    SMALL_RECT window = { 0, 0, static_cast<SHORT>(step.Columns - 1), static_cast<SHORT>(step.Rows - 1) };
    if (!ok) {
    } else if (step.Part == L'b') ok = SetConsoleScreenBufferSize(out, size);
    else if (step.Part == L'w') ok = SetConsoleWindowInfo(out, TRUE, &window);
    else if (step.Columns < info.dwSize.X || step.Rows < info.dwSize.Y)
        ok = SetConsoleWindowInfo(out, TRUE, &window) && SetConsoleScreenBufferSize(out, size);
    else ok = SetConsoleScreenBufferSize(out, size) && SetConsoleWindowInfo(out, TRUE, &window);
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
    Step steps[30];
    int  count = 0;
    bool at_start = false;
    while (at < command && count < 30) {
        while (*at == L' ') ++at;
        if (std::wcsncmp(at, L"start ", 6) == 0) {
            at_start = true;
            at += 6;
            continue;
        }
        Step step = { 0, 0, 0, at_start };
        if ((*at == L'b' || *at == L'w') && at[1] == L' ') {
            step.Part = *at;
            at += 2;
        }
        wchar_t* end = nullptr;
        step.Columns = static_cast<int>(std::wcstol(at, &end, 10));
        if (end == at) break;
        at = end;
        step.Rows = static_cast<int>(std::wcstol(at, &end, 10));
        if (end == at) return 2;
        at = end;
        steps[count++] = step;
        at_start = false;
    }
    int k = 0;
    for (; k < count && steps[k].AtStart; ++k)
        if (!Resize(steps[k])) return 2;
    STARTUPINFOW        start = {};
    PROCESS_INFORMATION process = {};
    start.cb = sizeof start;
    if (!CreateProcessW(nullptr, command + 4, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process))
        return 2;
    for (; k < count; ++k) {
        while (GetFileAttributesW(L"RESIZE.NOW") == INVALID_FILE_ATTRIBUTES) {
            if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;
        }
        if (!Resize(steps[k])) return 2;
        DeleteFileW(L"RESIZE.NOW");
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
