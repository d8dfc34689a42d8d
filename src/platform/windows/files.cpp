// Real Win32 file calls behind the file seam, Win32 errors to report numbers,
// and today's date.
#include "common/files.h"
#include "common/system_date.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "console/cp437.h"

namespace {

int LastError()
{
    DWORD e = GetLastError();
    return e != 0 ? static_cast<int>(e) : ERROR_GEN_FAILURE;
}

// Names are code-page-437 bytes, as typed; the file system takes UTF-16.
bool WideName(const char* name, wchar_t* out, size_t capacity)
{
    size_t i = 0;
    for (; name[i] != '\0'; ++i) {
        if (i + 1 >= capacity) return false;
        out[i] = static_cast<wchar_t>(GlyphCodePoint(static_cast<uint8_t>(name[i])));
    }
    out[i] = L'\0';
    return true;
}

// Handles of the kernel keep to 32 bits on 64-bit Windows, so they fit the
// seam's int.
int HandleNumber(HANDLE h)
{
    return HandleToLong(h);
}

HANDLE HandleOf(int handle)
{
    return LongToHandle(handle);
}

int OpenFile(const char* name, DWORD access, DWORD share, DWORD disposition, int* handle)
{
    wchar_t wide[MAX_PATH + 1];
    if (!WideName(name, wide, sizeof wide / sizeof wide[0])) return ERROR_FILENAME_EXCED_RANGE;
    HANDLE h = CreateFileW(wide, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastError();
    *handle = HandleNumber(h);
    return 0;
}

int WinOpenRead(const char* name, int* handle)
{
    // Others may go on writing the log while it is read, as on Unix. A
    // directory cannot be opened this way: access denied, at the open.
    return OpenFile(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, handle);
}

int WinCreate(const char* name, int* handle)
{
    return OpenFile(name, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, handle);
}

int WinRead(int handle, char* buffer, size_t capacity, size_t* got)
{
    DWORD asked = capacity > 0x40000000 ? 0x40000000 : static_cast<DWORD>(capacity);
    DWORD n = 0;
    if (!ReadFile(HandleOf(handle), buffer, asked, &n, nullptr)) return LastError();
    *got = n;
    return 0;
}

// What stops short comes back as a smaller *written; a full disk fails the
// write with its own error.
int WinWrite(int handle, const char* bytes, size_t count, size_t* written)
{
    size_t done = 0;
    while (done < count) {
        size_t left = count - done;
        DWORD chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
        DWORD n = 0;
        if (!WriteFile(HandleOf(handle), bytes + done, chunk, &n, nullptr)) {
            *written = done;
            return LastError();
        }
        if (n == 0) break;
        done += n;
    }
    *written = done;
    return 0;
}

int WinClose(int handle)
{
    return CloseHandle(HandleOf(handle)) ? 0 : LastError();
}

// The same file has the same volume serial number and file index, whatever
// the path or link it was named by.
int WinIsSameFile(int handle, const char* name, bool* same)
{
    *same = false;
    BY_HANDLE_FILE_INFORMATION open_file, named;
    if (!GetFileInformationByHandle(HandleOf(handle), &open_file)) return LastError();
    wchar_t wide[MAX_PATH + 1];
    if (!WideName(name, wide, sizeof wide / sizeof wide[0])) return 0;
    HANDLE h = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;   // nothing there yet: not the same
    BOOL ok = GetFileInformationByHandle(h, &named);
    CloseHandle(h);
    if (!ok) return 0;
    *same = open_file.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
            open_file.nFileIndexHigh == named.nFileIndexHigh && open_file.nFileIndexLow == named.nFileIndexLow;
    return 0;
}

}  // namespace

const FilePort kSystemFiles = {
    WinOpenRead, WinCreate, WinRead, WinWrite, WinClose, WinIsSameFile,
};

FilePort Files = kSystemFiles;

int FileErrorNumber(int error)
{
    // 2 to 5 are DOS's own numbers; 19 to 31 are its critical errors 0 to 12
    // (write-protected disk ... general failure), reported as 150 to 162.
    if (error >= ERROR_FILE_NOT_FOUND && error <= ERROR_ACCESS_DENIED) return error;
    if (error >= ERROR_WRITE_PROTECT && error <= ERROR_GEN_FAILURE) return 150 + (error - ERROR_WRITE_PROTECT);
    switch (error) {
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return 101;
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY: return 3;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return 5;
    default: return 162;   // any other failure of the device: general failure
    }
}

void LocalDate(int* year, int* month, int* day)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    *year = now.wYear;
    *month = now.wMonth;
    *day = now.wDay;
}
