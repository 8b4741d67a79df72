#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures what --remember costs a door run: a caller's run on a 2 KB quote file and on Debian's
# computers fortune collection, with and without --remember, side by side; the state kept per
# caller; and 10,000 calls of one caller to a file of 100 quotes (bench/caller_calls.cc).
#
# Usage: bench/remember.sh [ROUNDS]  (default: 41)
# QUOTE_DOOR names the program to measure (default: build/quote-door beside this folder).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
door=${QUOTE_DOOR:-$root/build/quote-door}
rounds=${1:-41}
computers=/usr/share/games/fortunes/computers
if [ ! -x "$door" ]; then
  echo "bench: no $door; build it first: cmake -S . -B build && cmake --build build -j" >&2
  exit 1
fi
if [ ! -f "$computers" ]; then
  echo "bench: no $computers; apt-get install fortunes" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -O2 -std=c++20 -static -o "$work/measure" "$root/bench/measure.cc"
g++ -O2 -std=c++20 -I"$root" -o "$work/long" "$root/bench/make_quotes.cc"
g++ -O2 -std=c++20 -I"$root" -o "$work/calls" "$root/bench/caller_calls.cc" \
  "$root/door/caller_order.cc"

"$work/long" 2048 "$work/small.txt" >/dev/null
"$door" --no-config --from-fortune "$computers" --into "$work/computers.txt" >/dev/null
# A caller on the standard streams, as a stdio door's.
printf '0\r\n0\r\n38400\r\nBBS\r\n1\r\nAda Lovelace\r\nAda\r\n10\r\n30\r\n0\r\n2\r\n' \
  >"$work/door32.sys"
mkdir "$work/callers"

echo "$(nproc) CPUs, load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
for file in small computers; do
  run=("$door" --no-config --no-wait --color=never -D "$work/door32.sys" --file "$work/$file.txt")
  echo "$file: $(stat -c %s "$work/$file.txt") bytes; median of $rounds runs, peak RSS"
  {
    read -r plain_ms plain_kib plain_times
    read -r kept_ms kept_kib kept_times
  } < <("$work/measure" "$rounds" "${run[@]}" :: "${run[@]}" --remember "$work/callers")
  printf '  %-16s %8.2f ms %8d KiB\n' "door" "$plain_ms" "$plain_kib" "--remember" "$kept_ms" \
    "$kept_kib"
  awk -v a="$kept_times" -v b="$plain_times" 'BEGIN {
    n = split(a, x, " ")
    split(b, y, " ")
    for (i = 1; i <= n; ++i) r[i] = x[i] / y[i]
    for (i = 2; i <= n; ++i)
      for (j = i; j > 1 && r[j - 1] > r[j]; --j) { t = r[j]; r[j] = r[j - 1]; r[j - 1] = t }
    m = n % 2 ? r[(n + 1) / 2] : (r[n / 2] + r[n / 2 + 1]) / 2
    printf "  --remember / without, median of the run-by-run ratios: %.3f (target <= 1.05: %s)\n", m,
      m <= 1.05 ? "met" : "missed" }'
done
for record in "$work"/callers/*; do
  echo "state of one caller and quote file: $(stat -c %s "$record") bytes ($(basename "$record"))"
done
"$work/calls"
