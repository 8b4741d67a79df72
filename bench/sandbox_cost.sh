#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures what the sandbox costs a run of one process: a 2 KB --no-wait run
# against the same run with --no-sandbox; and quote-door against fortune on a
# fortune collection (Debian's computers, from the package fortunes), both
# --no-wait, on the same quotes. Each ratio is the median of the run-by-run
# ratios of two commands that took turns, so that a change of load weighs on
# both alike.
#
# Usage: bench/sandbox_cost.sh [RUNS]  (default: 41)
# QUOTE_DOOR names the program to measure (default: build/quote-door beside
# this folder); QUOTE_DOOR_BEFORE, another one measured beside it in the same
# rounds (an older build, say). FORTUNES names the collection (default:
# /usr/share/games/fortunes/computers).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
door=${QUOTE_DOOR:-$root/build/quote-door}
before=${QUOTE_DOOR_BEFORE:-}
runs=${1:-41}
collection=${FORTUNES:-/usr/share/games/fortunes/computers}
fortune=$(command -v fortune || echo /usr/games/fortune)
for program in "$door" ${before:+"$before"} "$fortune"; do
  [ -x "$program" ] || { echo "bench: no $program" >&2; exit 1; }
done
[ -f "$collection" ] && [ -f "$collection.dat" ] ||
  { echo "bench: no $collection with its index (apt-get install fortunes)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -O2 -std=c++20 -static -o "$work/measure" "$root/bench/measure.cc"
g++ -O2 -std=c++20 -I"$root" -o "$work/long" "$root/bench/make_quotes.cc"
small=$work/small.txt
"$work/long" 2048 "$small" >/dev/null
collected=$work/collection.txt
"$door" --no-config --from-fortune "$collection" >"$collected" 2>/dev/null

# The median of the run-by-run ratios of result line $2 of $1 over line $3.
ratio() {
  awk -v over="$2" -v under="$3" '
    NR == over { for (i = 3; i <= NF; ++i) a[i] = $i }
    NR == under { for (i = 3; i <= NF; ++i) b[i] = $i; n = NF }
    END { for (i = 3; i <= n; ++i) print a[i] / b[i] }' <<<"$1" | sort -g |
    awk '{ r[NR] = $1 } END { print NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2 }'
}

# Prints each command's median time and peak, named in turn by the arguments.
show() {
  local results=$1 name
  shift
  while read -r time peak _; do
    name=$1
    shift
    printf '  %-24s %8.2f ms %6d KiB\n' "$name" "$time" "$peak"
  done <<<"$results"
}

run=(--no-config --color=never --no-wait)
echo "$(nproc) CPUs, load average $(cut -d ' ' -f 1-3 /proc/loadavg); median of $runs runs"

echo "2 KB of long lines, --no-wait, one process"
commands=("$door" "${run[@]}" --file "$small" :: "$door" "${run[@]}" --no-sandbox --file "$small")
names=("sandboxed" "--no-sandbox")
if [ -n "$before" ]; then
  commands+=(:: "$before" "${run[@]}" --file "$small" :: "$before" "${run[@]}" --no-sandbox
    --file "$small")
  names+=("before, sandboxed" "before, --no-sandbox")
fi
results=$("$work/measure" "$runs" "${commands[@]}")
show "$results" "${names[@]}"
printf '  sandboxed / --no-sandbox: %.2f\n' "$(ratio "$results" 1 2)"
[ -z "$before" ] || printf '  before: sandboxed / --no-sandbox: %.2f\n' "$(ratio "$results" 3 4)"

echo "$(basename "$collection"): $(grep -c '^\*$' "$collected") quotes, --no-wait"
commands=("$door" "${run[@]}" --file "$collected" :: "$fortune" "$collection")
names=("quote-door" "fortune")
if [ -n "$before" ]; then
  commands+=(:: "$before" "${run[@]}" --file "$collected")
  names+=("before")
fi
results=$("$work/measure" "$runs" "${commands[@]}")
show "$results" "${names[@]}"
printf '  quote-door / fortune: %.2f\n' "$(ratio "$results" 1 2)"
[ -z "$before" ] || printf '  before / fortune: %.2f\n' "$(ratio "$results" 3 2)"
