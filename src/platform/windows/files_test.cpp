// Tests of the Win32 file calls on real files: the log recognised under any
// of its names, and the errors of opens and creates as the report numbers them.
#include "common/files.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

class WinFilesTest : public testing::Test {
protected:
    // A fresh folder of the test's own under the working directory.
    void SetUp() override
    {
        Folder = "sesrv_files_test_" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryA(Folder.c_str(), nullptr));
    }
    void TearDown() override
    {
        for (const char* name : { "LOG.TXT", "LINK.TXT", "OTHER.TXT" }) DeleteFileA(In(name).c_str());
        RemoveDirectoryA(Folder.c_str());
    }

    std::string In(const char* name) const { return Folder + "\\" + name; }

    void Write(const char* name, const char* text) const
    {
        int    handle = 0;
        size_t written = 0;
        ASSERT_EQ(0, kSystemFiles.Create(In(name).c_str(), &handle));
        ASSERT_EQ(0, kSystemFiles.Write(handle, text, std::strlen(text), &written));
        EXPECT_EQ(std::strlen(text), written);
        ASSERT_EQ(0, kSystemFiles.Close(handle));
    }

    std::string Folder;
};

TEST_F(WinFilesTest, TheLogIsKnownByAnyOfItsNames)
{
    Write("LOG.TXT", "Y 880315 2105 24 - JOHN SMITH\r\n");
    Write("OTHER.TXT", "Y 880315 2105 24 - JOHN SMITH\r\n");  // the same bytes, another file
    ASSERT_TRUE(CreateHardLinkA(In("LINK.TXT").c_str(), In("LOG.TXT").c_str(), nullptr));
    int log = 0;
    ASSERT_EQ(0, kSystemFiles.OpenRead(In("LOG.TXT").c_str(), &log));
    struct Case {
        std::string name;
        bool        same;
    };
    const Case kCases[] = {
        { In("LOG.TXT"), true },
        { In("log.txt"), true },  // names are not case sensitive
        { ".\\" + Folder + "\\..\\" + In("LOG.TXT"), true },
        { Folder + "/LOG.TXT", true },
        { In("LINK.TXT"), true },
        { In("OTHER.TXT"), false },
        { In("MISSING.TXT"), false },
        { Folder, false },  // the folder itself
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        bool same = !c.same;
        EXPECT_EQ(0, kSystemFiles.IsSameFile(log, c.name.c_str(), &same));
        EXPECT_EQ(c.same, same);
    }
    char   bytes[64];
    size_t got = 0;
    EXPECT_EQ(0, kSystemFiles.Read(log, bytes, sizeof bytes, &got));
    EXPECT_EQ(31u, got);
    EXPECT_EQ(0, kSystemFiles.Read(log, bytes, sizeof bytes, &got));
    EXPECT_EQ(0u, got);  // the end of the file
    EXPECT_EQ(0, kSystemFiles.Close(log));
}

TEST_F(WinFilesTest, TheProgramsOwnOutputFileIsKnownAndNoFileIsAConsole)
{
    Write("LOG.TXT", "x");
    Write("OTHER.TXT", "y");
    int handle = 0;
    ASSERT_EQ(0, kSystemFiles.OpenRead(In("LOG.TXT").c_str(), &handle));
    bool terminal = true;
    EXPECT_EQ(0, kSystemFiles.IsTerminal(handle, &terminal));
    EXPECT_FALSE(terminal);
    EXPECT_EQ(0, kSystemFiles.Close(handle));

    // Standard error sent to LOG.TXT for a moment.
    HANDLE output = CreateFileA(In("LOG.TXT").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, output);
    HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
    ASSERT_TRUE(SetStdHandle(STD_ERROR_HANDLE, output));
    struct Case {
        std::string name;
        bool        same;
    };
    const Case kCases[] = {
        { In("LOG.TXT"), true },    { ".\\" + In("log.txt"), true },
        { In("OTHER.TXT"), false }, { In("MISSING.TXT"), false },
        { Folder, false },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        bool same = !c.same;
        EXPECT_EQ(0, kSystemFiles.IsOutputFile(c.name.c_str(), &same));
        EXPECT_EQ(c.same, same);
    }
    SetStdHandle(STD_ERROR_HANDLE, saved);
    CloseHandle(output);
}

// Names come in UTF-8 and reach the file system as the characters typed,
// those that code page 437 lacks included.
TEST_F(WinFilesTest, NamesAreTheirTypedCharacters)
{
    for (const char* name :
         { "ZA\xc5\x81OGA.TXT", "R\xe2\x82\xac.TXT", "\xf0\x9f\x98\x80.TXT", "M\xc3\x9cLLER.TXT" }) {
        SCOPED_TRACE(name);
        int handle = 0;
        ASSERT_EQ(0, kSystemFiles.Create(In(name).c_str(), &handle));
        ASSERT_EQ(0, kSystemFiles.Close(handle));
        wchar_t wide[MAX_PATH];
        ASSERT_LT(0, MultiByteToWideChar(CP_UTF8, 0, In(name).c_str(), -1, wide, MAX_PATH));
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(wide));
        EXPECT_EQ(0, kSystemFiles.OpenRead(In(name).c_str(), &handle));
        EXPECT_EQ(0, kSystemFiles.Close(handle));
        EXPECT_TRUE(DeleteFileW(wide));
    }
    // As the characters of the file system knows them, not as their bytes
    // in some code page.
    HANDLE h = CreateFileW((std::wstring(Folder.begin(), Folder.end()) + L"\\\u0141.TXT").c_str(),
                           GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    CloseHandle(h);
    int handle = 0;
    EXPECT_EQ(0, kSystemFiles.OpenRead(In("\xc5\x81.TXT").c_str(), &handle));
    EXPECT_EQ(0, kSystemFiles.Close(handle));
    DeleteFileW((std::wstring(Folder.begin(), Folder.end()) + L"\\\u0141.TXT").c_str());
}

TEST_F(WinFilesTest, FailedOpensAndCreatesGiveTheReportsNumbers)
{
    // A read-only report is tried by the tests of the program as a process:
    // Wine run by root may write such a file anyway.
    struct Case {
        const char* what;
        bool        create;
        std::string name;
        int         number;
    };
    const Case kCases[] = {
        { "a missing file", false, In("MISSING.TXT"), 2 },
        { "a missing folder", false, Folder + "\\NO\\ACTIVITY.LOG", 3 },
        { "a folder", false, Folder, 5 },
        { "a report in a missing folder", true, Folder + "\\NO\\REPORT.TXT", 3 },
        { "a report named as a folder", true, Folder, 5 },
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        int handle = 0;
        int error = c.create ? kSystemFiles.Create(c.name.c_str(), &handle)
                             : kSystemFiles.OpenRead(c.name.c_str(), &handle);
        EXPECT_NE(0, error);
        EXPECT_EQ(c.number, FileErrorNumber(error));
    }
}

TEST(WinErrorNumberTest, EveryRowOfTheTableAndTheFallback)
{
    struct Case {
        int error;
        int number;
    };
    const Case kCases[] = {
        { ERROR_FILE_NOT_FOUND, 2 },
        { ERROR_PATH_NOT_FOUND, 3 },
        { ERROR_TOO_MANY_OPEN_FILES, 4 },
        { ERROR_ACCESS_DENIED, 5 },
        // DOS's critical errors 0 to 12, each its own number.
        { ERROR_WRITE_PROTECT, 150 },
        { ERROR_BAD_UNIT, 151 },
        { ERROR_NOT_READY, 152 },
        { ERROR_BAD_COMMAND, 153 },
        { ERROR_CRC, 154 },
        { ERROR_BAD_LENGTH, 155 },
        { ERROR_SEEK, 156 },
        { ERROR_NOT_DOS_DISK, 157 },
        { ERROR_SECTOR_NOT_FOUND, 158 },
        { ERROR_OUT_OF_PAPER, 159 },
        { ERROR_WRITE_FAULT, 160 },
        { ERROR_READ_FAULT, 161 },
        { ERROR_GEN_FAILURE, 162 },
        { ERROR_HANDLE_DISK_FULL, 101 },
        { ERROR_DISK_FULL, 101 },
        { ERROR_INVALID_DRIVE, 3 },
        { ERROR_BAD_NETPATH, 3 },
        { ERROR_BAD_NET_NAME, 3 },
        { ERROR_BAD_PATHNAME, 3 },
        { ERROR_INVALID_NAME, 3 },
        { ERROR_FILENAME_EXCED_RANGE, 3 },
        { ERROR_DIRECTORY, 3 },
        { ERROR_SHARING_VIOLATION, 5 },
        { ERROR_LOCK_VIOLATION, 5 },
        { ERROR_FILE_EXISTS, 5 },
        { ERROR_ALREADY_EXISTS, 5 },
        // Everything else, the neighbours of the ranges included: general failure.
        { ERROR_INVALID_FUNCTION, 162 },
        { ERROR_INVALID_HANDLE, 162 },
        { ERROR_NO_MORE_FILES, 162 },
        { ERROR_WRONG_DISK, 162 },
        { ERROR_NOT_ENOUGH_MEMORY, 162 },
        { ERROR_NO_DATA, 162 },
        { 0x7FFF, 162 },
    };
    for (const Case& c : kCases) EXPECT_EQ(c.number, FileErrorNumber(c.error)) << c.error;
}

}  // namespace
