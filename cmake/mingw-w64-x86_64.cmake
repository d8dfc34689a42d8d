# Cross build for 64-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-x86-64).
# The unit tests run under Wine as the test program's cross-compiling
# emulator, set in tests/windows/CMakeLists.txt once Wine is found.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SESRV_MINGW_PREFIX x86_64-w64-mingw32)
# The POSIX threads flavour (Debian: g++-mingw-w64-x86-64-posix): GoogleTest
# needs std::mutex, which the win32 flavour lacks. -static links its thread
# library into the program, so sesrv.exe still needs no DLL of its own.
set(CMAKE_C_COMPILER ${SESRV_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SESRV_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${SESRV_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SESRV_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
