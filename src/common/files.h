// The file system seam: open, create, read, write, close, reached through
// function pointers so tests can put faults in the way of the real calls.
// Each platform's back end fills it and says what its errors are numbered.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

/// What a call returns when a Ctrl-C came while it waited (on a pipe, a FIFO
/// or a device): the run then ends as for any Ctrl-C, at once.
constexpr int kFileBreak = -1;

/// Each call returns 0, the platform's error number (errno on Unix) or
/// kFileBreak.
struct FilePort {
    /// Opens an existing file for reading; *handle is set on success.
    int (*OpenRead)(const char* name, int* handle);
    /// Creates the file, or empties an existing one, for writing.
    int (*Create)(const char* name, int* handle);
    /// Reads up to capacity bytes; *got is 0 at the end of the file.
    int (*Read)(int handle, char* buffer, size_t capacity, size_t* got);
    /// Writes count bytes; *written may come back smaller on a full disk.
    int (*Write)(int handle, const char* bytes, size_t count, size_t* written);
    /// Closes the handle.
    int (*Close)(int handle);
    /// *same is true when name is the very file open as handle.
    int (*IsSameFile)(int handle, const char* name, bool* same);
    /// *terminal is true when handle writes to a terminal.
    int (*IsTerminal)(int handle, bool* terminal);
    /// *same is true when name is the regular file that the program's own
    /// standard output or standard error writes to.
    int (*IsOutputFile)(const char* name, bool* same);
    /// *regular is true when handle is open on a regular file (not a pipe,
    /// terminal or other device, where a reader waits for each byte).
    int (*IsRegularFile)(int handle, bool* regular);
};

/// Points at the platform's real calls until a test points it elsewhere.
extern FilePort Files;

/// The platform's real calls, for a test that wraps them.
extern const FilePort kSystemFiles;

/// The run-time error report's number for a platform error number.
int FileErrorNumber(int error);

/// Bytes written to a file but still held in memory, which a signal that ends
/// the process must not lose: Count bytes at Bytes belong at file offsets
/// Start on. The owner keeps this true at every instant, so a handler may
/// look at any moment: a byte is counted only once it is in place, and
/// nothing is counted while the bytes move.
struct HeldOutput {
    std::atomic<int>      Handle { -1 };  // -1: nothing held
    const char*           Bytes = nullptr;
    std::atomic<uint64_t> Start { 0 };
    std::atomic<size_t>   Count { 0 };
};
static_assert(std::atomic<uint64_t>::is_always_lock_free && std::atomic<size_t>::is_always_lock_free,
              "a signal handler reads these");

extern HeldOutput HeldWrites;

/// The bytes a file whose offset is offset still lacks of what held keeps:
/// their start in *from and their count (0: none, or the offset lies outside
/// what is held). Async-signal-safe.
inline size_t HeldBytesMissing(const HeldOutput& held, uint64_t offset, const char** from)
{
    const uint64_t start = held.Start.load();
    const size_t   count = held.Count.load();
    if (offset < start || offset >= start + count) return 0;
    *from = held.Bytes + (offset - start);
    return static_cast<size_t>(start + count - offset);
}

/// For a handler of a signal that ends the process: writes what of HeldWrites the
/// file does not have yet (the file's offset tells). Async-signal-safe.
void WriteHeldOutput();
