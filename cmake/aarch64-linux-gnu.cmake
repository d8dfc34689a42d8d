# Cross build for 64-bit ARM (Debian arm64: a Raspberry Pi 3, 4 or 5 with a
# 64-bit system, ARM servers), with Debian's g++-aarch64-linux-gnu.
set(SESRV_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(SESRV_QEMU qemu-aarch64)
set(SESRV_DEBIAN_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
