// A test helper: writes what the console's screen buffer holds, as the
// console has it rather than as a terminal shows it:
//   console_rows.exe FIRST LAST
// the text of buffer rows FIRST to LAST (from 0), trailing blanks cut, one
// line each, then "window TOP BOTTOM cursor X Y". 2 when not understood.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    const int first = std::atoi(argv[1]), last = std::atoi(argv[2]);
    HANDLE    out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (out == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(out, &info) || first < 0 || last < first ||
        last >= info.dwSize.Y)
        return 2;
    for (int y = first; y <= last; ++y) {
        char  text[512] = {};
        DWORD got = 0;
        DWORD width = info.dwSize.X < 511 ? info.dwSize.X : 511;
        if (!ReadConsoleOutputCharacterA(out, text, width, COORD { 0, static_cast<SHORT>(y) }, &got))
            return 2;
        while (got > 0 && text[got - 1] == ' ') --got;
        std::printf("%.*s\n", static_cast<int>(got), text);
    }
    std::printf("window %d %d cursor %d %d\n", info.srWindow.Top, info.srWindow.Bottom,
                info.dwCursorPosition.X, info.dwCursorPosition.Y);
    return 0;
}
