#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures what a door run's supervisor costs: a DOOR.SYS run on a 2 KB quote file, in two
# processes, against the same run with --no-sandbox, in one; and the peak memory of the two
# processes together beside fortune's on the same quotes.
#
# Usage: bench/supervisor.sh [RUNS]  (default: 61)
# QUOTE_DOOR names the program to measure (default: build/quote-door beside this folder).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
door=${QUOTE_DOOR:-$root/build/quote-door}
runs=${1:-61}
if [ ! -x "$door" ]; then
  echo "bench: no $door; build it first: cmake -S . -B build && cmake --build build -j" >&2
  exit 1
fi
fortune=$(command -v fortune || echo /usr/games/fortune)
strfile=$(command -v strfile || echo /usr/sbin/strfile)
if [ ! -x "$fortune" ] || [ ! -x "$strfile" ]; then
  echo "bench: needs fortune-mod (fortune and strfile)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -O2 -std=c++20 -static -o "$work/measure" "$root/bench/measure.cc"
g++ -O2 -std=c++20 -I"$root" -o "$work/long" "$root/bench/make_quotes.cc"
file=$work/quotes.txt
quotes=$("$work/long" 2048 "$file")
sed 's/^\*$/%/' "$file" >"$work/fortunes"
"$strfile" -s "$work/fortunes" "$work/fortunes.dat"
# A caller on the standard streams with ten minutes left; the end of standard input (/dev/null)
# is the key that ends the wait.
drop=$work/DOOR.SYS
{
  echo COM1:
  for line in $(seq 2 17); do echo x; done
  echo 600
  for line in $(seq 19 52); do echo x; done
} >"$drop"

echo "$(nproc) CPUs, load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "2 KB of long lines, $quotes quotes, a DOOR.SYS run with its key; median of $runs runs"
results=$("$work/measure" "$runs" \
  "$door" --no-config --color=never -D "$drop" --file "$file" :: \
  "$door" --no-config --color=never -D "$drop" --file "$file" --no-sandbox :: \
  "$fortune" "$work/fortunes")
names=("supervised" "--no-sandbox" "fortune")
i=0
while read -r time peak _; do
  printf '  %-14s %8.2f ms %6d KiB (the larger process)\n' "${names[i]}" "$time" "$peak"
  i=$((i + 1))
done <<<"$results"
# The median of the run-by-run ratios, so that a change of load weighs on both alike.
ratio=$(sed -n '1,2p' <<<"$results" | awk '
  NR == 1 { for (i = 3; i <= NF; ++i) a[i] = $i; n = NF }
  NR == 2 { for (i = 3; i <= n; ++i) print a[i] / $i }' | sort -g |
  awk '{ r[NR] = $1 } END { print NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2 }')
printf '  supervised / --no-sandbox: %.2f\n' "$ratio"

# Both processes' peaks, read in the key wait, when the quote has been read and shown.
mkfifo "$work/keys"
"$door" --no-config --color=never -D "$drop" --file "$file" <"$work/keys" >/dev/null &
first=$!
exec 3>"$work/keys"
child=
for _ in $(seq 100); do
  child=$(cat "/proc/$first/task/$first/children" 2>/dev/null || true)
  [ -z "$child" ] || break
  sleep 0.02
done
sleep 0.2
peak() { awk '/^VmHWM/ { print $2 }' "/proc/$1/status"; }
if [ -n "$child" ]; then
  supervisor_kib=$(peak "$first")
  child_kib=$(peak $child)
  echo "  peak RSS in the key wait: supervisor $supervisor_kib KiB + child $child_kib KiB" \
    "= $((supervisor_kib + child_kib)) KiB"
else
  echo "  the run made no child: is it confined?" >&2
fi
echo k >&3
exec 3>&-
wait "$first"
