# SPDX-License-Identifier: MIT
# Cross-builds for 32-bit ARM with hardware floating point (Debian armhf,
# Raspberry Pi OS 32-bit): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(quote_cross_triplet arm-linux-gnueabihf)
set(quote_cross_qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
