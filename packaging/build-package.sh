#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package into the folder given (default build-package) as
# Debian builds one: dpkg-buildflags with every hardening feature (bindnow
# included), no build type of CMake's own, the dependencies from
# dpkg-shlibdeps. On Debian it needs: g++ cmake make pkg-config
# libtelnet-dev libseccomp-dev dpkg-dev file.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}

missing=()
for tool in g++ cmake make pkg-config dpkg-buildflags dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "missing: ${missing[*]}; apt-get install g++ cmake make pkg-config libtelnet-dev" \
    "libseccomp-dev dpkg-dev file" >&2
  exit 1
fi

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
rm -rf "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DQUOTE_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
(cd "$build" && cpack -G DEB)
