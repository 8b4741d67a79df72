#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the build into a temporary prefix and runs the installed copy from
# another folder: it must find its module, its quotes and its configuration
# file on its own, and every tool and example works from there
# (installed_tools_test.sh). The arguments after the build folder are the
# emulator it runs under, if any.
set -eu
build=$1
shift
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/quote-door share/quote-door/QUOTES.DAT share/man/man1/quote-door.1 \
  share/doc/quote-door/examples/quote-door.socket share/doc/quote-door/examples/quote-door@.service \
  share/doc/quote-door/examples/inetd.conf share/doc/quote-door/examples/tcpserver.sh; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
examples=$prefix/share/doc/quote-door/examples
for script in bbs-door.sh motd.sh tcpserver.sh; do
  [ -x "$examples/$script" ] || { echo "installed without its run bit: $script"; exit 1; }
done
for file in README door32.sys inetd.conf quote-door.socket quote-door@.service; do
  [ -f "$examples/$file" ] && [ ! -x "$examples/$file" ] ||
    { echo "not installed as a plain file: $file"; exit 1; }
done
[ -n "$(find "$prefix" -path '*/quote-door/quote-plugin.so')" ] || { echo "no module installed"; exit 1; }

out=$(cd / && "$@" "$prefix/bin/quote-door" --color=never </dev/null)
case "$out" in
  "  "*"[ PRESS ANY KEY ]") ;;
  *) echo "the installed copy showed: $out"; exit 1 ;;
esac

# The bundled quotes as the sysop is shown them: the prefix's path, with no "..".
checked=$(cd / && "$@" "$prefix/bin/quote-door" --check --no-config)
real=$(cd "$prefix" && pwd -P)
case "$checked" in
  *"
$real/share/quote-door/QUOTES.DAT: "*" quotes; "*) ;;
  *) echo "--check names the bundled quotes otherwise: $checked"; exit 1 ;;
esac

# The configuration file of the prefix: installed, read by default, setting
# nothing until the sysop's home is written into it.
conf=$prefix/etc/quote-door/quote-door.conf
[ -f "$conf" ] || { echo "not installed: etc/quote-door/quote-door.conf"; exit 1; }
version=$(cd / && "$@" "$prefix/bin/quote-door" --version)
[ "$(echo "$version" | sed -n 2p)" = "configuration: $conf" ] ||
  { echo "the installed copy does not name $conf: $version"; exit 1; }
mkdir "$prefix/quotes"
echo "The sysop's own. -- Sysop" >"$prefix/quotes/QUOTES.DAT"
echo "home = $prefix/quotes" >>"$conf"
out=$(cd / && "$@" "$prefix/bin/quote-door" --color=never </dev/null)
[ "$out" = "  The sysop's own. -- Sysop

                               [ PRESS ANY KEY ]" ] ||
  { echo "with home in $conf, the installed copy showed: $out"; exit 1; }
out=$(cd / && "$@" "$prefix/bin/quote-door" --no-config --color=never </dev/null)
case "$out" in
  *"The sysop's own"*) echo "--no-config read $conf"; exit 1 ;;
esac

# Debian's fortune collections imported as the README shows, into another
# file of the folder that holds the sysop's own QUOTES.DAT.
fortunes=/usr/share/games/fortunes/fortunes
if [ -f "$fortunes" ]; then
  cp -p "$prefix/quotes/QUOTES.DAT" "$prefix/own-before"
  out=$(cd / && "$@" "$prefix/bin/quote-door" --from-fortune "$fortunes" \
    --into "$prefix/quotes/classics.dat" 2>"$prefix/import-notes") ||
    { echo "the installed import failed: $(tail -1 "$prefix/import-notes")"; exit 1; }
  case "$out" in
    "$prefix/quotes/classics.dat: "*" fortunes in, "*" quotes written; "*) ;;
    *) echo "the installed import summed up: $out"; exit 1 ;;
  esac
  cmp -s "$prefix/own-before" "$prefix/quotes/QUOTES.DAT" ||
    { echo "the import into classics.dat changed QUOTES.DAT"; exit 1; }
  [ "$(ls -A "$prefix/quotes")" = "QUOTES.DAT
classics.dat" ] || { echo "the import left: $(ls -A "$prefix/quotes")"; exit 1; }
  written=${out#*in, }
  written=${written%% *}
  check=$(cd / && "$@" "$prefix/bin/quote-door" --check "$prefix/quotes/classics.dat" | tail -1) || true
  case "$check" in
    "$prefix/quotes/classics.dat: $written quotes;"*) ;;
    *) echo "the imported file checks as: $check (the import wrote $written)"; exit 1 ;;
  esac
else
  echo "no $fortunes (fortunes-min): the installed import is not tried"
fi
echo "installed copy runs from /, and reads its prefix's configuration file"

# Every tool and example as installed (under an emulator, without the sandbox).
bash "$(dirname "$0")/installed_tools_test.sh" "$prefix/bin/quote-door" "$examples" "$@"
