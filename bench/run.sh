#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Benchmarks quote-door on generated quote files of 2 KB, 5 MB and 1 GiB, of long lines and of
# short ones, against the read floor (wc -l, cat) and, on 5 MB, the fortune program, and prints
# the ratios against their targets, each with the same ratio for a module that only reads the
# file line by line through the host (bench/floor_module.cc). On 2 KB and 5 MB it also measures
# a run that draws from three files of that size, each counted on every run.
#
# Usage: bench/run.sh [small|medium|large|long|short]...  (default: all sizes of both shapes)
# QUOTE_DOOR names the program to measure (default: build/quote-door beside this folder).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
door=${QUOTE_DOOR:-$root/build/quote-door}
sizes=()
shapes=()
for word in "$@"; do
  case $word in
    small | medium | large) sizes+=("$word") ;;
    long | short) shapes+=("$word") ;;
    *) echo "bench: unknown size or shape $word (small, medium, large; long, short)" >&2 && exit 2 ;;
  esac
done
[ ${#sizes[@]} -gt 0 ] || sizes=(small medium large)
[ ${#shapes[@]} -gt 0 ] || shapes=(long short)

if [ ! -x "$door" ]; then
  echo "bench: no $door; build it first: cmake -S . -B build && cmake --build build -j" >&2
  exit 1
fi
if [ ! -x /usr/games/fortune ] && ! command -v fortune >/dev/null; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends fortune-mod
fi
fortune=$(command -v fortune || echo /usr/games/fortune)
strfile=$(command -v strfile || true)
[ -n "$strfile" ] || [ ! -x /usr/sbin/strfile ] || strfile=/usr/sbin/strfile
if [ -z "$strfile" ]; then
  echo "bench: fortune-mod is installed without strfile" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The plug-in refuses a quote file path of 80 characters or more.
if [ ${#work} -gt 60 ]; then
  echo "bench: the temporary folder $work is too deep for quote-door's paths; set TMPDIR" >&2
  exit 1
fi
for size in "${sizes[@]}"; do
  if [ "$size" = large ] && [ "$(df -k --output=avail "$work" | tail -n 1)" -lt 1200000 ]; then
    echo "bench: a 1 GiB file needs 1.2 GiB free in $work" >&2
    exit 1
  fi
done

g++ -O2 -std=c++20 -static -o "$work/measure" "$root/bench/measure.cc"
# The generator of each shape of file: about 47 characters a line, or about 23.
g++ -O2 -std=c++20 -I"$root" -o "$work/long" "$root/bench/make_quotes.cc"
g++ -O2 -std=c++20 -I"$root" -o "$work/short" "$root/bench/make_short_quotes.cc"
# The floor of reading line by line through the host, run by quote-door as its module.
g++ -O2 -std=c++20 -shared -fPIC -fvisibility=hidden -I"$root" -o "$work/floor.so" \
  "$root/bench/floor_module.cc"

echo "$(nproc) CPUs, load average $(cut -d ' ' -f 1-3 /proc/loadavg) (a loaded machine spreads the times)"

declare -A ms rss runs_of
# measure KEY RUNS NAME COMMAND... [:: NAME COMMAND...]...: runs the commands in turn and records
# each one's median time, its times run by run, and its peak RSS under "KEY NAME".
measure() {
  local key=$1 runs=$2
  shift 2
  local names=() commands=() word first=1
  for word in "$@"; do
    if [ "$first" = 1 ]; then
      names+=("$word")
      first=0
    else
      commands+=("$word")
      [ "$word" != :: ] || first=1
    fi
  done
  local i=0 time peak times
  while read -r time peak times; do
    ms[$key ${names[i]}]=$time
    rss[$key ${names[i]}]=$peak
    runs_of[$key ${names[i]}]=$times
    printf '  %-16s %10.2f ms %8d KiB\n' "${names[i]}" "$time" "$peak"
    i=$((i + 1))
  done < <("$work/measure" "$runs" "${commands[@]}")
  [ "$i" = ${#names[@]} ] || exit 1
}

for shape in "${shapes[@]}"; do
  for size in "${sizes[@]}"; do
    case $size in
      small) bytes=2048 runs=41 label="2 KB" ;;
      medium) bytes=5242880 runs=21 label="5 MB" ;;
      large) bytes=1073741824 runs=5 label="1 GiB" ;;
    esac
    file=$work/$size.txt
    quotes=$("$work/$shape" "$bytes" "$file")
    lines=$(wc -l <"$file")
    echo "$label of $shape lines: $(stat -c %s "$file") bytes, $lines lines, $quotes quotes;" \
      "median of $runs runs, peak RSS"
    cat "$file" >/dev/null
    commands=(
      "door last" "$door" --color=never --pick $((quotes - 1)) Q "$file" ::
      "door random" "$door" --color=never --pick @RANDOM@ Q "$file" ::
      "floor last" "$door" --plugin "$work/floor.so" --pick $((lines - 1)) Q "$file" ::
      "floor random" "$door" --plugin "$work/floor.so" --pick @RANDOM@ Q "$file" ::
      "wc -l" wc -l "$file" ::
      cat cat "$file"
    )
    # Three quote files of this size drawn from together: the host counts each
    # of them before the plug-in reads the one drawn (not on 1 GiB: 3 GiB of files).
    if [ "$size" != large ]; then
      cp "$file" "$work/second.txt"
      cp "$file" "$work/third.txt"
      commands+=(:: "door 3 files" "$door" --color=never --file "$file" --file "$work/second.txt"
        --file "$work/third.txt")
    fi
    if [ "$size" = medium ]; then
      sed 's/^\*$/%/' "$file" >"$work/fortunes"
      "$strfile" -s "$work/fortunes" "$work/fortunes.dat"
      commands+=(:: fortune "$fortune" "$work/fortunes")
    fi
    measure "$shape $size" "$runs" "${commands[@]}"
    rm -f "$file" "$work/second.txt" "$work/third.txt" "$work/fortunes" "$work/fortunes.dat"
  done
done

# ratio NAME TARGET A B: prints the median of the run-by-run ratios of the times of A to those
# of B, which ran side by side, against the target, a ceiling (none when empty).
ratio() {
  awk -v name="$1" -v target="$2" -v a="${runs_of[$3]}" -v b="${runs_of[$4]}" 'BEGIN {
    n = split(a, x, " ")
    split(b, y, " ")
    for (i = 1; i <= n; ++i) r[i] = x[i] / y[i]
    for (i = 2; i <= n; ++i)
      for (j = i; j > 1 && r[j - 1] > r[j]; --j) { t = r[j]; r[j] = r[j - 1]; r[j - 1] = t }
    m = n % 2 ? r[(n + 1) / 2] : (r[n / 2] + r[n / 2 + 1]) / 2
    if (target == "") printf "  %-52s %7.2f\n", name, m
    else printf "  %-52s %7.2f  (target <= %s: %s)\n", name, m, target, m <= target ? "met" : "missed" }'
}
# floor A B: the same ratio, with no target, for the floor module, which reads the lines as the
# plug-in does and does nothing else: what no work of the plug-in's own could go below.
floor() { ratio "  floor: the host's reading alone" "" "$1" "$2"; }
have() { [ -n "${ms[$1]+set}" ]; }
echo "ratios, each the median of the run-by-run ratios"
for shape in "${shapes[@]}"; do
  if [ "$shape" = short ]; then fortune_target=0.7 wc_target=5.5; else fortune_target=0.6 wc_target=3.5; fi
  if have "$shape small door last"; then
    ratio "$shape lines, 2 KB: quote-door last / cat" 0.85 "$shape small door last" "$shape small cat"
    floor "$shape small floor last" "$shape small cat"
  fi
  if have "$shape medium door random"; then
    ratio "$shape lines, 5 MB: quote-door random / fortune" "$fortune_target" \
      "$shape medium door random" "$shape medium fortune"
    floor "$shape medium floor random" "$shape medium fortune"
  fi
  if have "$shape large door last"; then
    ratio "$shape lines, 1 GiB: quote-door last / wc -l" "$wc_target" \
      "$shape large door last" "$shape large wc -l"
    floor "$shape large floor last" "$shape large wc -l"
  fi
  for size in small medium; do
    if have "$shape $size door 3 files"; then
      ratio "$shape lines, $size: 3 files / 1 file (no target)" "" "$shape $size door 3 files" \
        "$shape $size door random"
    fi
  done
  if have "$shape medium fortune"; then
    most=0
    for key in "${!rss[@]}"; do
      [[ $key == "$shape "*door* ]] && [ "${rss[$key]}" -gt "$most" ] && most=${rss[$key]}
    done
    awk -v name="$shape lines: quote-door largest peak RSS / fortune's" -v a="$most" \
      -v b="${rss[$shape medium fortune]}" 'BEGIN {
      r = a / b
      printf "  %-52s %7.2f  (target <= 0.5: %s)\n", name, r, r <= 0.5 ? "met" : "missed" }'
  fi
  if have "$shape large door last" && have "$shape small door last"; then
    awk -v name="$shape lines: quote-door RSS(1 GiB) - RSS(2 KB)" \
      -v large="${rss[$shape large door last]}" -v small="${rss[$shape small door last]}" 'BEGIN {
      d = large - small
      printf "  %-52s %7d KiB  (target <= 256: %s)\n", name, d, d <= 256 ? "met" : "missed" }'
  fi
done
echo "load average at the end $(cut -d ' ' -f 1-3 /proc/loadavg)"
