#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package into the folder given (default build-package),
# for the Debian architecture given second (default this machine's; arm64 and
# armhf are cross-built with the toolchain files in cmake/), as Debian builds
# one: dpkg-buildflags with every hardening feature (bindnow included), no
# build type of CMake's own, the dependencies from dpkg-shlibdeps. On Debian
# it needs: g++ cmake make pkg-config libtelnet-dev libseccomp-dev dpkg-dev
# file (and for ARM, what README.md's platform section lists).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}
arch=${2:-$(dpkg --print-architecture)}
toolchain=()
case "$arch" in
  "$(dpkg --print-architecture)") ;;
  arm64) toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake) ;;
  armhf) toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake) ;;
  *) echo "no toolchain file for $arch" >&2; exit 1 ;;
esac

missing=()
for tool in g++ cmake make pkg-config dpkg-buildflags dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "missing: ${missing[*]}; apt-get install g++ cmake make pkg-config libtelnet-dev" \
    "libseccomp-dev dpkg-dev file" >&2
  exit 1
fi

export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_HOST_ARCH=$arch
export CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
rm -rf "$build"
cmake -S . -B "$build" "${toolchain[@]}" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DQUOTE_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
(cd "$build" && cpack -G DEB)
