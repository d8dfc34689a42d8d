# Shared part of the Debian cross toolchain files (aarch64-linux-gnu.cmake,
# arm-linux-gnueabihf.cmake, s390x-linux-gnu.cmake): each sets
# SESRV_CROSS_TRIPLE, CMAKE_SYSTEM_PROCESSOR, SESRV_QEMU and the Debian name
# of the machine, SESRV_DEBIAN_ARCHITECTURE, first. Debian's
# cross compilers (g++-TRIPLE) find the target's libc in /usr/TRIPLE; the
# tests run under qemu-user (Debian: qemu-user), which loads the target's
# dynamic linker and libraries from that directory.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${SESRV_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${SESRV_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${SESRV_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(SESRV_QEMU_PROGRAM ${SESRV_QEMU} NO_CMAKE_FIND_ROOT_PATH)
if(SESRV_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SESRV_QEMU_PROGRAM} -L /usr/${SESRV_CROSS_TRIPLE})
endif()
