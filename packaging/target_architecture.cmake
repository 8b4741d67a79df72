# SPDX-License-Identifier: MIT
# Read by cpack before it packs: dpkg-shlibdeps reads the programs, and finds
# the libraries they need, as the target's, a cross build's too.
set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
