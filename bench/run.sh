#!/usr/bin/env bash
# Benchmarks quote-door on generated quote files of 2 KB, 5 MB and 1 GiB against the read floor
# (wc -l, cat) and, on 5 MB, the fortune program, and prints the ratios against their targets.
#
# Usage: bench/run.sh [small|medium|large]...  (default: all three)
# QUOTE_DOOR names the program to measure (default: build/quote-door beside this folder).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
door=${QUOTE_DOOR:-$root/build/quote-door}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(small medium large)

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
    echo "bench: the 1 GiB file needs 1.2 GiB free in $work" >&2
    exit 1
  fi
done

g++ -O2 -std=c++20 -static -o "$work/measure" "$root/bench/measure.cc"
g++ -O2 -std=c++20 -o "$work/make_quotes" "$root/bench/make_quotes.cc"

echo "$(nproc) CPUs, load average $(cut -d ' ' -f 1-3 /proc/loadavg) (a loaded machine spreads the times)"

declare -A ms rss
# measure SIZE RUNS NAME COMMAND... [:: NAME COMMAND...]...: runs the commands in turn and records
# each one's median time and peak RSS under "SIZE NAME".
measure() {
  local size=$1 runs=$2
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
  local i=0 time peak
  while read -r time peak; do
    ms[$size ${names[i]}]=$time
    rss[$size ${names[i]}]=$peak
    printf '  %-16s %10.2f ms %8d KiB\n' "${names[i]}" "$time" "$peak"
    i=$((i + 1))
  done < <("$work/measure" "$runs" "${commands[@]}")
  [ "$i" = ${#names[@]} ] || exit 1
}

for size in "${sizes[@]}"; do
  case $size in
    small) bytes=2048 runs=41 label="2 KB" ;;
    medium) bytes=5242880 runs=21 label="5 MB" ;;
    large) bytes=1073741824 runs=5 label="1 GiB" ;;
    *) echo "bench: unknown size $size (small, medium or large)" >&2 && exit 2 ;;
  esac
  file=$work/$size.txt
  quotes=$("$work/make_quotes" "$bytes" "$file")
  echo "$label: $(stat -c %s "$file") bytes, $quotes quotes; median of $runs runs, peak RSS"
  cat "$file" >/dev/null
  commands=(
    "door last" "$door" --color=never --pick $((quotes - 1)) Q "$file" ::
    "door random" "$door" --color=never --pick @RANDOM@ Q "$file" ::
    "wc -l" wc -l "$file" ::
    cat cat "$file"
  )
  if [ "$size" = medium ]; then
    sed 's/^\*$/%/' "$file" >"$work/fortunes"
    "$strfile" -s "$work/fortunes" "$work/fortunes.dat"
    commands+=(:: fortune "$fortune" "$work/fortunes")
  fi
  measure "$size" "$runs" "${commands[@]}"
  rm -f "$file"
done

# ratio NAME TARGET A B: prints A / B against the target, a ceiling.
ratio() {
  awk -v name="$1" -v target="$2" -v a="$3" -v b="$4" 'BEGIN {
    r = a / b
    printf "  %-44s %7.2f  (target <= %s: %s)\n", name, r, target, r <= target ? "met" : "missed" }'
}
have() { [ -n "${ms[$1]+set}" ]; }
echo "ratios"
if have "medium door random"; then
  ratio "quote-door random / fortune (5 MB)" 1.0 "${ms[medium door random]}" "${ms[medium fortune]}"
fi
if have "large door last"; then
  ratio "quote-door last / wc -l (1 GiB)" 6 "${ms[large door last]}" "${ms[large wc -l]}"
fi
if have "small door last"; then
  ratio "quote-door last / cat (2 KB)" 1.5 "${ms[small door last]}" "${ms[small cat]}"
  ratio "quote-door random / cat (2 KB)" 1.5 "${ms[small door random]}" "${ms[small cat]}"
fi
if have "large door last" && have "small door last"; then
  awk -v large="${rss[large door last]}" -v small="${rss[small door last]}" 'BEGIN {
    d = large - small
    printf "  %-44s %7d KiB  (target <= 256: %s)\n", "quote-door RSS(1 GiB) - RSS(2 KB)", d,
      d <= 256 ? "met" : "missed" }'
fi
if have "medium fortune"; then
  most=0
  for key in "${!rss[@]}"; do
    [[ $key == *door* ]] && [ "${rss[$key]}" -gt "$most" ] && most=${rss[$key]}
  done
  ratio "quote-door largest peak RSS / fortune's" 1.0 "$most" "${rss[medium fortune]}"
fi
