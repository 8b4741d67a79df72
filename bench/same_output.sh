#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs two builds of quote-door on the same random quote files and picks and fails on the first
# difference of their standard output, byte for byte (what they say on standard error is not
# compared): a change meant only to be faster must not change what a caller sees.
#
# Usage: bench/same_output.sh OLD_QUOTE_DOOR NEW_QUOTE_DOOR [FILES]   (default: 3000 files)
# Each file is run with five picks (0, 1, a random one, one past the number of separator lines
# and 2147483647), in colour and without: the two runs of a pair differ in nothing but the build.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
old=$1
new=$2
files=${3:-3000}
for door in "$old" "$new"; do
  if [ ! -x "$door" ]; then
    echo "same_output: no program $door" >&2
    exit 2
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -O2 -std=c++20 -I"$root" -o "$work/random_quote_file" "$root/bench/random_quote_file.cc"

runs=0
for ((seed = 1; seed <= files; seed++)); do
  file=$work/q.txt
  bound=$("$work/random_quote_file" "$seed" "$file")
  for pick in 0 1 $((RANDOM * 32768 + RANDOM)) "$bound" 2147483647; do
    for color in never always; do
      "$old" --color="$color" --pick "$pick" LABEL "$file" </dev/null >"$work/old.out" 2>/dev/null
      "$new" --color="$color" --pick "$pick" LABEL "$file" </dev/null >"$work/new.out" 2>/dev/null
      runs=$((runs + 1))
      if ! cmp -s "$work/old.out" "$work/new.out"; then
        cp "$file" "$root/same_output_failure.txt"
        echo "same_output: seed $seed, --pick $pick, --color=$color: the outputs differ;" \
          "the file is same_output_failure.txt" >&2
        exit 1
      fi
    done
  done
done
echo "same_output: $files files, $runs runs of each build: identical output"
