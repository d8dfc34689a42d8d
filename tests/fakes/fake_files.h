// In-memory files behind the file seam, for the unit tests, the fuzzers and
// the micro benchmarks: chunked reads, and failures put in at the open, the
// create, a read or a write by its number.
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

/// The fake file system. Every field may be set or read by a test; each open
/// or create gets a handle of its own, which remembers its file and place.
struct FakeFileSystem {
    std::map<std::string, std::string> Disk;  // name -> contents

    /// Sizes served by reads in turn; 0 (or none) serves all that was asked for.
    std::vector<size_t> ReadChunks;
    /// From write number FailFrom (1-based; 0: never) on, every write puts at
    /// most FailPuts bytes on the disk and returns FailError (0: a short write).
    int    FailFrom = 0;
    int    FailError = 0;
    size_t FailPuts = 0;
    int    OpenError = 0;    // returned by every open for reading when not 0
    int    CreateError = 0;  // returned by every create when not 0
    int    ReadError = 0;    // returned by every read when not 0
    int    CloseError = 0;   // returned by every close
    /// Every file is a pipe or a device rather than a regular file.
    bool NotRegular = false;
    /// Writes are counted but not kept (benchmarks of big reports).
    bool        DiscardWrites = false;
    std::string TerminalFile;  // a file name that is a terminal ("": none)
    std::string OutputFile;    // the regular file standard output writes to ("": none)
    /// Called at each create before it is carried out (a test's look at the screen).
    void (*OnCreate)(const char* name) = nullptr;
    /// Called after each failing write, with its file's name.
    void (*OnFailedWrite)(const char* name) = nullptr;

    // What happened, in order.
    std::vector<std::string> Opened;  // names opened for reading
    std::vector<std::string> Created;
    std::vector<int>         Closed;            // handles
    std::vector<size_t>      WriteCounts;       // the count of each write, as asked
    std::vector<size_t>      ReadCapacities;    // the capacity of each read, as asked
    size_t                   BytesRead = 0;     // served by all reads
    size_t                   BytesWritten = 0;  // put on the disk by all writes
};

extern FakeFileSystem FakeFiles;

/// Empties the fake file system and points the file seam at it.
void UseFakeFiles();
/// Points the file seam back at the system's calls.
void UseSystemFiles();
/// The name of the file that handle was opened or created on ("" if none).
std::string FakeFileName(int handle);
