#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the build into a temporary prefix and runs the installed copy from
# another folder: it must find its module and its quotes on its own.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/quote-door share/quote-door/QUOTES.DAT share/man/man1/quote-door.1 \
  share/doc/quote-door/examples/quote-door.socket share/doc/quote-door/examples/quote-door@.service \
  share/doc/quote-door/examples/inetd.conf share/doc/quote-door/examples/tcpserver.sh; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
examples=$prefix/share/doc/quote-door/examples
for script in bbs-door.sh motd.sh import-fortunes tcpserver.sh; do
  [ -x "$examples/$script" ] || { echo "installed without its run bit: $script"; exit 1; }
done
for file in README door32.sys inetd.conf quote-door.socket quote-door@.service; do
  [ -f "$examples/$file" ] && [ ! -x "$examples/$file" ] ||
    { echo "not installed as a plain file: $file"; exit 1; }
done
[ -n "$(find "$prefix" -path '*/quote-door/quote-plugin.so')" ] || { echo "no module installed"; exit 1; }

out=$(cd / && "$prefix/bin/quote-door" --color=never </dev/null)
case "$out" in
  "  "*"[ PRESS ANY KEY ]") ;;
  *) echo "the installed copy showed: $out"; exit 1 ;;
esac
echo "installed copy runs from /"
