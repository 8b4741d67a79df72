# SPDX-License-Identifier: MIT
# Cross-builds for 64-bit ARM (Debian arm64, Raspberry Pi OS 64-bit):
# cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(quote_cross_triplet aarch64-linux-gnu)
set(quote_cross_qemu qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
