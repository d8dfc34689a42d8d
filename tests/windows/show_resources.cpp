// Prints what Windows reads from a program's resources: the version's
// fixed numbers and strings, and the application manifest.
//   show_resources.exe PROGRAM
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

// Prints the version details first and the manifest after them, so a program without a version
// resource ends with status 1 before its manifest is looked for. Status 2 means a wrong argument
// count, and 0 that the manifest was found too.
int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) return 2;
    DWORD                size = GetFileVersionInfoSizeW(argv[1], nullptr);
    std::vector<uint8_t> info(size);
    if (size == 0 || !GetFileVersionInfoW(argv[1], 0, size, info.data())) {
        std::printf("no version resource\n");
        return 1;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT              length = 0;
    // The pointer handed back lies inside info, which must outlive it. Each DWORD packs two parts,
    // high word first: 0x00010002 prints as 1.2.
    if (VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length))
        std::printf("fixed %d.%d.%d.%d product %d.%d.%d.%d\n", HIWORD(fixed->dwFileVersionMS),
                    LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
                    LOWORD(fixed->dwFileVersionLS), HIWORD(fixed->dwProductVersionMS),
                    LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS),
                    LOWORD(fixed->dwProductVersionLS));
    for (const wchar_t* name : { L"FileVersion", L"ProductVersion", L"ProductName", L"LegalCopyright",
                                 L"FileDescription", L"OriginalFilename" }) {
        wchar_t* value = nullptr;
        // Only this one string table is searched; a name it lacks is skipped without a line.
        if (VerQueryValueW(info.data(), (std::wstring(L"\\StringFileInfo\\040904B0\\") + name).c_str(),
                           reinterpret_cast<void**>(&value), &length))
            std::printf("%ls=%ls\n", name, value);
    }
    // Mapped as data, the program's code does not run and its imports are not loaded.
    HMODULE program = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC   manifest = program != nullptr ? FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))
                                          : nullptr;
    HGLOBAL loaded = manifest != nullptr ? LoadResource(program, manifest) : nullptr;
    // A null from any of the three steps above ends up here.
    if (loaded == nullptr) {
        std::printf("no manifest\n");
        return 1;
    }
    std::fwrite(LockResource(loaded), 1, SizeofResource(program, manifest), stdout);
    std::printf("\n");
    return 0;
}
