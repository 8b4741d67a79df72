#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the Windows ZIP with cpack (whose check must pass), unpacks it as a
# sysop would, and runs the unpacked quote-door.exe from another folder: it
# must find its module and quotes beside it, name quote-door.conf beside it,
# say that it has no sandbox, and read that file once it is written (with
# Notepad's CR LF). The arguments after the build folder are the emulator.
set -eu
fail() {
  printf '%s\n' "$*"
  exit 1
}
build=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$work"/package/quote-door-*-win64.zip)
folder=$(printf "%s" "$work"/unpacked/quote-door-*-win64)
program=$folder/quote-door.exe
# The folder as the program sees it under wine: on drive Z:, with backslashes.
shown="Z:$(printf "%s" "$folder" | tr / '\\')"

out=$(cd / && "$@" "$program" --no-wait --color=never </dev/null)
case "$out" in
  "  "*"[ PRESS ANY KEY ]") ;;
  *) fail "the unpacked copy showed: $out" ;;
esac
version=$(cd / && "$@" "$program" --version)
[ "$(printf "%s\n" "$version" | sed -n 2p)" = "configuration: none (no $shown\\quote-door.conf)" ] ||
  fail "the unpacked copy does not look for $shown\\quote-door.conf: $version"
printf "%s\n" "$version" | sed -n 3p | grep -q '^sandbox: none on Windows' ||
  fail "the unpacked copy does not say that it has no sandbox: $version"

mkdir "$work/quotes"
printf "The sysop's own. -- Sysop\r\n" >"$work/quotes/QUOTES.DAT"
printf '# written with Notepad\r\nhome = Z:%s\r\n' \
  "$(printf "%s" "$work/quotes" | tr / '\\')" >"$folder/quote-door.conf"
out=$(cd / && "$@" "$program" --no-sandbox --no-wait --color=never </dev/null)
[ "$out" = "  The sysop's own. -- Sysop

                               [ PRESS ANY KEY ]" ] ||
  fail "with home in quote-door.conf, the unpacked copy showed: $out"
version=$(cd / && "$@" "$program" --version)
[ "$(printf "%s\n" "$version" | sed -n 2p)" = "configuration: $shown\\quote-door.conf" ] ||
  fail "the unpacked copy does not name $shown\\quote-door.conf: $version"
out=$(cd / && "$@" "$program" --no-config --no-wait --color=never </dev/null)
case "$out" in
  *"The sysop's own"*) fail "--no-config read quote-door.conf" ;;
esac
printf "%s\n" "the unpacked ZIP runs from /, and reads quote-door.conf beside its program"
