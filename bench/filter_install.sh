#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures the kernel's install of a build's system call filter: the median of
# many installs, each in a forked child (bench/filter_install.cc).
#
# Usage: bench/filter_install.sh [BUILD_FOLDER [ROUNDS]]  (default: build, 401)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
rounds=${2:-401}
filters=$build/sandbox/syscall_filters.inc
if [ ! -f "$filters" ]; then
  echo "bench: no $filters; build first: cmake -S . -B build && cmake --build build -j" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -I "$build/sandbox" -o "$work/filter_install" "$root/bench/filter_install.cc"
"$work/filter_install" "$rounds"
