#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang and runs each on a copy of its seed corpus.
#
#   fuzz/run.sh [SECONDS]    each target runs this long (default 60), side by side
#
# Prints each target's executions and coverage, and exits non-zero when a
# target finds a crash; the input that crashed is left in build-fuzz/fuzz-run/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=$PWD/build-fuzz

for tool in clang clang++ cmake; do
  if ! command -v "$tool" >/dev/null; then
    echo "fuzz/run.sh: $tool is missing (on Debian: apt-get install clang libclang-rt-14-dev cmake make)" >&2
    exit 2
  fi
done

CC=clang CXX=clang++ cmake -S . -B "$build" -DQUOTE_FUZZ=ON -DQUOTE_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target fuzz_quote_file fuzz_arguments fuzz_telnet_keys \
  fuzz_telnet_reader fuzz_config_file fuzz_quote_count

# Target, corpus and longest input. A quote file needs room past the 1200 bytes
# of the quote buffer and the 300 of a line; arguments past the 13 characters of
# a label and the 79 of a path.
targets=(
  "fuzz_quote_file quote_file 4104"
  "fuzz_arguments arguments 512"
  "fuzz_telnet_keys telnet_keys 4096"
  "fuzz_telnet_reader telnet_reader 4096"
  "fuzz_config_file config_file 8200"
  "fuzz_quote_count quote_file 4104"
)

# Runs in a folder of its own: the corpus copy keeps new entries out of the
# repository, and relative paths the arguments target makes up resolve there.
fuzz() {
  local target=$1 corpus=$2 max_len=$3
  local work=$build/fuzz-run/$target
  rm -rf "$work"
  mkdir -p "$work/corpus"
  cp "fuzz/corpus/$corpus"/* "$work/corpus/"
  cd "$work"
  "$build/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$work/" corpus >log 2>&1
}

pids=()
for entry in "${targets[@]}"; do
  read -r target corpus max_len <<<"$entry"
  fuzz "$target" "$corpus" "$max_len" &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]%% *}
  log=$build/fuzz-run/$target/log
  if wait "${pids[$i]}"; then
    echo "== $target: no crash"
  else
    echo "== $target: CRASH"
    grep -E 'fuzz check failed|ERROR: |runtime error|Test unit written' "$log" || tail -n 20 "$log"
    status=1
  fi
  grep '^stat::number_of_executed_units' "$log" || true
  grep 'cov:' "$log" | tail -n 1 || true
done
exit "$status"
