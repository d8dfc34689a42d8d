// Real Win32 file calls behind the file seam, Win32 errors to report numbers,
// and today's date.
#include "common/files.h"
#include "common/system_date.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cassert>

#include "console/device.h"

namespace {

int LastError()
{
    DWORD e = GetLastError();
    return e != 0 ? static_cast<int>(e) : ERROR_GEN_FAILURE;
}

// A Ctrl-C cancels a call that waits (on a pipe or a device): the run then
// ends at once, as for any Ctrl-C.
int FailedCall()
{
    DWORD e = GetLastError();
    if (e == ERROR_OPERATION_ABORTED && BreakRequested) return kFileBreak;
    return e != 0 ? static_cast<int>(e) : ERROR_GEN_FAILURE;
}

// Names are UTF-8, as typed; the file system takes UTF-16. The program's
// names hold at most 40 bytes, far less than the room here; a byte that is
// no UTF-8 (a name cut inside a character) becomes U+FFFD.
struct WideText {
    wchar_t Chars[MAX_PATH + 1] = {};
};

WideText WideName(const char* name)
{
    WideText             wide;
    [[maybe_unused]] int n = MultiByteToWideChar(CP_UTF8, 0, name, -1, wide.Chars, MAX_PATH);
    assert(n > 0 && "a file name longer than any the program passes");
    return wide;
}

// Handles of the kernel keep to 32 bits on 64-bit Windows, so they fit the
// seam's int.
int HandleNumber(HANDLE h) { return HandleToLong(h); }

HANDLE HandleOf(int handle) { return LongToHandle(handle); }

int OpenFile(const char* name, DWORD access, DWORD share, DWORD disposition, int* handle)
{
    if (SecondBreak()) return kFileBreak;
    HANDLE h = CreateFileW(WideName(name).Chars, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return FailedCall();
    *handle = HandleNumber(h);
    return 0;
}

// A console, even one opened for writing only (CON as a report): it takes
// an empty write of characters, which no other device does.
bool IsConsole(HANDLE h)
{
    DWORD mode = 0, written = 0;
    return GetFileType(h) == FILE_TYPE_CHAR &&
           (GetConsoleMode(h, &mode) || WriteConsoleW(h, L"", 0, &written, nullptr));
}

// The volume and index of the file a name stands for; false when there is
// none (or it cannot be looked at).
bool FileIdentity(const char* name, BY_HANDLE_FILE_INFORMATION* info)
{
    HANDLE h = CreateFileW(WideName(name).Chars, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BOOL ok = GetFileInformationByHandle(h, info);
    CloseHandle(h);
    return ok;
}

bool SameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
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
    if (SecondBreak()) return kFileBreak;
    DWORD asked = capacity > 0x40000000 ? 0x40000000 : static_cast<DWORD>(capacity);
    DWORD n = 0;
    if (!ReadFile(HandleOf(handle), buffer, asked, &n, nullptr)) {
        // The writer of a pipe has gone: the end of the log.
        if (GetLastError() == ERROR_BROKEN_PIPE) n = 0;
        else return FailedCall();
    }
    *got = n;
    return 0;
}

// A report shown on the console comes as UTF-8 glyphs; the console takes
// them as its own characters, whatever its code page.
int WriteToConsole(HANDLE h, const char* bytes, size_t count, size_t* written)
{
    static wchar_t wide[1 << 16];
    size_t         done = 0;
    while (done < count) {
        // Whole UTF-8 sequences only, so no character is split between calls.
        size_t chunk = count - done < 0x8000 ? count - done : 0x8000;
        while (done + chunk < count && chunk > 0 &&
               (static_cast<uint8_t>(bytes[done + chunk]) & 0xC0) == 0x80)
            --chunk;
        int   length = MultiByteToWideChar(CP_UTF8, 0, bytes + done, static_cast<int>(chunk), wide,
                                           static_cast<int>(sizeof wide / sizeof wide[0]));
        DWORD put = 0;
        if (length <= 0 || !WriteConsoleW(h, wide, static_cast<DWORD>(length), &put, nullptr)) {
            *written = done;
            return FailedCall();
        }
        done += chunk;
    }
    *written = done;
    return 0;
}

// What stops short comes back as a smaller *written; a full disk fails the
// write with its own error.
int WinWrite(int handle, const char* bytes, size_t count, size_t* written)
{
    if (IsConsole(HandleOf(handle))) return WriteToConsole(HandleOf(handle), bytes, count, written);
    size_t done = 0;
    while (done < count) {
        if (SecondBreak()) {
            *written = done;
            return kFileBreak;
        }
        size_t left = count - done;
        DWORD  chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
        DWORD  n = 0;
        if (!WriteFile(HandleOf(handle), bytes + done, chunk, &n, nullptr)) {
            *written = done;
            // The console's input (CONIN$) takes no writes: refused, as DOS
            // refused a write to a handle opened for reading.
            const DWORD e = GetLastError();
            if (e == ERROR_INVALID_HANDLE && GetFileType(HandleOf(handle)) == FILE_TYPE_CHAR)
                return ERROR_ACCESS_DENIED;
            SetLastError(e);
            return FailedCall();
        }
        if (n == 0) break;
        done += n;
    }
    *written = done;
    return 0;
}

int WinClose(int handle) { return CloseHandle(HandleOf(handle)) ? 0 : LastError(); }

// The same file has the same volume serial number and file index, whatever
// the path or link it was named by.
int WinIsSameFile(int handle, const char* name, bool* same)
{
    *same = false;
    BY_HANDLE_FILE_INFORMATION open_file, named;
    if (!GetFileInformationByHandle(HandleOf(handle), &open_file)) return LastError();
    if (!FileIdentity(name, &named)) return 0;  // nothing there yet: not the same
    *same = SameIdentity(open_file, named);
    return 0;
}

int WinIsTerminal(int handle, bool* terminal)
{
    *terminal = IsConsole(HandleOf(handle));
    return 0;
}

// A file on a disk takes the report's blocks many at a time; the console, a
// pipe or a device gets each as it fills.
int WinIsRegularFile(int handle, bool* regular)
{
    *regular = GetFileType(HandleOf(handle)) == FILE_TYPE_DISK;
    return 0;
}

// Only a file on a disk is corrupted by the console's lines landing in it; the
// console or a pipe behind standard output may well take the report too.
int WinIsOutputFile(const char* name, bool* same)
{
    *same = false;
    BY_HANDLE_FILE_INFORMATION named;
    if (!FileIdentity(name, &named) || (named.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
    const DWORD kOutputs[] = { STD_OUTPUT_HANDLE, STD_ERROR_HANDLE };
    for (DWORD which : kOutputs) {
        HANDLE                     h = GetStdHandle(which);
        BY_HANDLE_FILE_INFORMATION output;
        if (h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_DISK &&
            GetFileInformationByHandle(h, &output) && SameIdentity(output, named))
            *same = true;
    }
    return 0;
}

}  // namespace

const FilePort kSystemFiles = {
    WinOpenRead,   WinCreate,     WinRead,         WinWrite,         WinClose,
    WinIsSameFile, WinIsTerminal, WinIsOutputFile, WinIsRegularFile,
};

FilePort Files = kSystemFiles;

HeldOutput HeldWrites;

// The file has everything before its position: the bytes from there to the
// end of what is held are the ones still missing (see HeldOutput).
void WriteHeldOutput()
{
    int           handle = HeldWrites.Handle.load();
    LARGE_INTEGER zero = {}, position = {};
    if (handle < 0 || !SetFilePointerEx(HandleOf(handle), zero, &position, FILE_CURRENT)) return;
    const char* from = nullptr;
    size_t      left = HeldBytesMissing(HeldWrites, static_cast<uint64_t>(position.QuadPart), &from);
    while (left > 0) {
        DWORD n = 0;
        DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        if (!WriteFile(HandleOf(handle), from, chunk, &n, nullptr) || n == 0) break;
        from += n;
        left -= n;
    }
}

int FileErrorNumber(int error)
{
    // 2 to 5 are DOS's own numbers; 19 to 31 are its critical errors 0 to 12
    // (write-protected disk ... general failure), reported as 150 to 162.
    if (error >= ERROR_FILE_NOT_FOUND && error <= ERROR_ACCESS_DENIED) return error;
    if (error >= ERROR_WRITE_PROTECT && error <= ERROR_GEN_FAILURE)
        return 150 + (error - ERROR_WRITE_PROTECT);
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
    default: return 162;  // any other failure of the device: general failure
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
