# SPDX-License-Identifier: MIT
# What the cross toolchain files share: Debian's cross compilers for the
# triplet set before this is included, the target's own libraries from its
# multiarch folders (dpkg --add-architecture; libtelnet-dev:ARCH and
# libgtest-dev:ARCH), and the tests run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${quote_cross_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${quote_cross_triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${quote_cross_triplet})
# The target's .pc files alone, not the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${quote_cross_triplet}/pkgconfig:/usr/share/pkgconfig)
# With the target's C library installed where the target has it (libc6:ARCH),
# qemu finds it as the target would, with no -L.
find_program(quote_cross_emulator ${quote_cross_qemu} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${quote_cross_emulator})
# GNUInstallDirs gives the multiarch library folder to a native build alone.
if(CMAKE_INSTALL_PREFIX MATCHES "^/usr/?$")
  set(CMAKE_INSTALL_LIBDIR lib/${quote_cross_triplet} CACHE PATH "Object code libraries (LIBDIR)")
endif()
