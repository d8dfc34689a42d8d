// In-memory files behind the file seam.
#include "fake_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include "common/files.h"

FakeFileSystem FakeFiles;

namespace {

// Holds the file's name and not its contents, so reads and writes go to whatever Disk has under
// that name at that moment, even after another create has emptied it.
struct OpenFile {
    std::string Name;
    size_t      ReadPos = 0;
    bool        Open = true;
};

// Handle h is Handles[h - kFirstHandle]; handles are never reused in a run.
constexpr int         kFirstHandle = 3;
std::vector<OpenFile> Handles;
// One position in ReadChunks shared by all handles, so reads of two files take turns through the
// same list.
size_t                NextChunk = 0;

// Gives null for a handle never given out or already closed. The pointer holds only until the next
// NewHandle, whose push_back may move the entries.
OpenFile* Lookup(int handle)
{
    size_t i = static_cast<size_t>(handle - kFirstHandle);
    if (handle < kFirstHandle || i >= Handles.size() || !Handles[i].Open) return nullptr;
    return &Handles[i];
}

int NewHandle(const char* name)
{
    Handles.push_back(OpenFile { name });
    return kFirstHandle + static_cast<int>(Handles.size() - 1);
}

int FakeOpenRead(const char* name, int* handle)
{
    FakeFiles.Opened.push_back(name);
    if (FakeFiles.OpenError != 0) return FakeFiles.OpenError;
    if (FakeFiles.Disk.count(name) == 0) return ENOENT;
    *handle = NewHandle(name);
    return 0;
}

// OnCreate runs while the old contents are still on the disk, and a CreateError leaves them there;
// only a successful create empties the file.
int FakeCreate(const char* name, int* handle)
{
    FakeFiles.Created.push_back(name);
    if (FakeFiles.OnCreate != nullptr) FakeFiles.OnCreate(name);
    if (FakeFiles.CreateError != 0) return FakeFiles.CreateError;
    FakeFiles.Disk[name].clear();
    *handle = NewHandle(name);
    return 0;
}

int FakeRead(int handle, char* buffer, size_t capacity, size_t* got)
{
    FakeFiles.ReadCapacities.push_back(capacity);
    OpenFile* file = Lookup(handle);
    if (file == nullptr) return EBADF;
    if (FakeFiles.ReadError != 0) return FakeFiles.ReadError;
    const std::vector<size_t>& chunks = FakeFiles.ReadChunks;
    // With chunks 5, 0, 128 the reads are offered 5 bytes, the full capacity, 128, then 5 again; a
    // chunk above the capacity is cut to it.
    size_t                     n = chunks.empty() ? 0 : chunks[NextChunk++ % chunks.size()];
    if (n == 0 || n > capacity) n = capacity;
    const std::string& contents = FakeFiles.Disk[file->Name];
    // With 10 bytes of contents and a capacity of 128, a read at position 8 gets 2 bytes and the
    // next gets 0 with no error, which is the end of the file.
    n = std::min(n, contents.size() - std::min(file->ReadPos, contents.size()));
    std::memcpy(buffer, contents.data() + file->ReadPos, n);
    file->ReadPos += n;
    FakeFiles.BytesRead += n;
    *got = n;
    return 0;
}

int FakeWrite(int handle, const char* bytes, size_t count, size_t* written)
{
    OpenFile* file = Lookup(handle);
    if (file == nullptr) return EBADF;
    // Counted before the test below, so the size is this write's own number from 1: with FailFrom
    // 3, the third write is the first to fail.
    FakeFiles.WriteCounts.push_back(count);
    size_t put = count;
    int    error = 0;
    if (FakeFiles.FailFrom != 0 && FakeFiles.WriteCounts.size() >= static_cast<size_t>(FakeFiles.FailFrom)) {
        put = std::min(FakeFiles.FailPuts, count);
        error = FakeFiles.FailError;
    }
    if (!FakeFiles.DiscardWrites) FakeFiles.Disk[file->Name].append(bytes, put);
    // Counts the bytes even when DiscardWrites keeps them off the disk.
    FakeFiles.BytesWritten += put;
    *written = put;
    // Called once the partial bytes are in place, and only if the write fell short.
    if (put < count && FakeFiles.OnFailedWrite != nullptr) FakeFiles.OnFailedWrite(file->Name.c_str());
    return error;
}

// The handle is noted even when it is unknown, and CloseError still leaves the file closed, so a
// second close gives EBADF.
int FakeClose(int handle)
{
    FakeFiles.Closed.push_back(handle);
    OpenFile* file = Lookup(handle);
    if (file == nullptr) return EBADF;
    file->Open = false;
    return FakeFiles.CloseError;
}

// Only the very name is the same file here; how other names reach it (paths,
// links) is the real call's business.
int FakeIsSameFile(int handle, const char* name, bool* same)
{
    OpenFile* file = Lookup(handle);
    *same = file != nullptr && file->Name == name;
    return 0;
}

int FakeIsTerminal(int handle, bool* terminal)
{
    OpenFile* file = Lookup(handle);
    if (file == nullptr) return EBADF;
    *terminal = !FakeFiles.TerminalFile.empty() && file->Name == FakeFiles.TerminalFile;
    return 0;
}

int FakeIsOutputFile(const char* name, bool* same)
{
    *same = !FakeFiles.OutputFile.empty() && FakeFiles.OutputFile == name;
    return 0;
}

int FakeIsRegularFile(int handle, bool* regular)
{
    if (Lookup(handle) == nullptr) return EBADF;
    *regular = !FakeFiles.NotRegular;
    return 0;
}

}  // namespace

// Drops the old handles along with the disk, so numbering starts at 3 again and a handle kept from
// an earlier run must not be used.
void UseFakeFiles()
{
    FakeFiles = FakeFileSystem {};
    Handles.clear();
    NextChunk = 0;
    Files = FilePort { FakeOpenRead,   FakeCreate,     FakeRead,         FakeWrite,        FakeClose,
                       FakeIsSameFile, FakeIsTerminal, FakeIsOutputFile, FakeIsRegularFile };
}

void UseSystemFiles() { Files = kSystemFiles; }

// Goes round Lookup so that a closed handle still has its name.
std::string FakeFileName(int handle)
{
    size_t i = static_cast<size_t>(handle - kFirstHandle);
    return handle >= kFirstHandle && i < Handles.size() ? Handles[i].Name : std::string();
}
