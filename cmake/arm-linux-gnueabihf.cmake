# Cross build for 32-bit ARM with hardware floating point (Debian armhf: a
# Raspberry Pi with 32-bit Raspberry Pi OS), with Debian's
# g++-arm-linux-gnueabihf.
set(SESRV_CROSS_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(SESRV_QEMU qemu-arm)
set(SESRV_DEBIAN_ARCHITECTURE armhf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
