# Cross build for 64-bit IBM Z (Debian s390x), a big-endian machine, with
# Debian's g++-s390x-linux-gnu.
set(SESRV_CROSS_TRIPLE s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(SESRV_QEMU qemu-s390x)
set(SESRV_DEBIAN_ARCHITECTURE s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
