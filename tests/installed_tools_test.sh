#!/bin/bash
# SPDX-License-Identifier: MIT
# Every tool of an installed quote-door, run as a sysop runs it, from another
# folder: a door run with a drop file (through the bbs-door.sh example),
# --check, --list, --from-fortune, --version, and the README's steps for the
# sysop: the check, listing and renaming of a new quote file, the import
# of fortune collections with --into, and a caller remembered.
#
#   installed_tools_test.sh QUOTE_DOOR EXAMPLES_FOLDER [EMULATOR...]
#
# QUOTE_DOOR is the installed program (PREFIX/bin/quote-door, or
# /usr/bin/quote-door of the Debian package); EXAMPLES_FOLDER its installed
# examples; the EMULATOR words run it for a cross build. Under qemu-user the
# sandbox is off (the emulator refuses the program's seccomp filter, and
# Landlock is then left off), so there these runs show that the tools work as
# installed, not that they work within the sandbox.
set -euo pipefail
door=$1
examples=$2
shift 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "installed $door: $*" >&2
  exit 1
}

# The examples call quote-door by name: the installed one, first on PATH.
mkdir "$work/bin"
printf '#!/bin/sh\nexec %s "%s" "$@"\n' "$*" "$door" >"$work/bin/quote-door"
# The preview's pager, which keeps what it was shown.
printf '#!/bin/sh\ncat >"%s"\n' "$work/paged" >"$work/bin/less"
chmod +x "$work/bin/quote-door" "$work/bin/less"
export PATH="$work/bin:$PATH"
cd "$work"

# --version names the sandbox's layers, as this kernel (or emulator) gives them.
version=$(quote-door --version)
sandbox=$(printf '%s\n' "$version" | grep '^sandbox: ') || fail "--version names no sandbox: $version"
echo "$sandbox"

# A door run for a caller on standard input and output, with a DOOR32.SYS of
# comm type 0, through the BBS's door command of the examples.
mkdir node3
printf '0\r\n0\r\n38400\r\nSome BBS v1.0\r\n1\r\nAda Lovelace\r\nada\r\n255\r\n46\r\n1\r\n3\r\n' \
  >node3/door32.sys
# The key is typed once the prompt shows: keys typed before it do not count,
# and the end of the input before it is a caller who hung up.
mkfifo keys
"$examples/bbs-door.sh" "$work/node3" <keys >shown 2>err &
door_run=$!
exec 3>keys
for _ in $(seq 300); do
  grep -q 'PRESS ANY KEY' shown && break
  sleep 0.1
done
printf k >&3
exec 3>&-
status=0
wait "$door_run" || status=$?
[ "$status" -eq 0 ] || fail "bbs-door.sh ended with $status: $(cat err)"
case "$(cat shown)" in
  *$'\r\n'*"PRESS ANY KEY"*) ;;
  *) fail "the door run showed: $(cat shown) $(cat err)" ;;
esac

# The sysop's steps of the README: check a new quote file, look at every
# quote, put it in place, check what a run reads.
printf 'Measure twice, cut once.\n-- A carpenter\n*\nThe shortest answer is doing. -- A proverb\n' \
  >QUOTES.DAT.new
checked=$(quote-door --check QUOTES.DAT.new) || fail "--check of a clean file ended with $?"
[ "$checked" = "QUOTES.DAT.new: 2 quotes; longest quote 1 (line 4, 42 bytes); shortest quote 0 (line 1, 39 bytes); 0 warnings" ] ||
  fail "--check said: $checked"
listed=$(quote-door --list QUOTES.DAT.new --color=always | less -R && cat paged) ||
  fail "--list ended with $?"
case "$listed" in
  "--- quote 0 (line 1) ---"*"Measure twice, cut once."*"--- quote 1 (line 4) ---"*"A proverb"*) ;;
  *) fail "--list showed: $listed" ;;
esac
mkdir quotes
mv QUOTES.DAT.new quotes/QUOTES.DAT
quote-door --check --home quotes >checked || fail "--check of the home ended with $?"
grep -q '^configuration: ' checked && grep -q '2 quotes' checked || fail "--check said: $(cat checked)"

# --from-fortune, on a file of the test's, then the import of it and of
# fortunes-min's riddles, when there, into the home's QUOTES.DAT.
printf 'A first fortune.\n\t-- Someone\n%%\nA second, caf\xc3\xa9 included.\n' >small
converted=$(quote-door --from-fortune small 2>"$work/err") ||
  fail "--from-fortune ended with $?: $(cat "$work/err")"
[ "$converted" = $'A first fortune.\n-- Someone\n*\nA second, caf\xc3\xa9 included.\n*' ] ||
  fail "--from-fortune wrote: $converted"
fortunes=/usr/share/games/fortunes/riddles
[ -f "$fortunes" ] || fortunes=small
imported=$(quote-door --from-fortune "$fortunes" small --into quotes/QUOTES.DAT 2>/dev/null) ||
  fail "the import ended with $?"
case "$imported" in
  "quotes/QUOTES.DAT: "*" fortunes in, "[1-9]*" quotes written; "*) ;;
  *) fail "the import said: $imported" ;;
esac
[ "$(ls -A quotes)" = QUOTES.DAT ] || fail "the import left: $(ls -A quotes)"
quote-door --from-fortune small --into quotes/QUOTES.DAT >/dev/null 2>&1 ||
  fail "the import of small ended with $?"
cmp -s quotes/QUOTES.DAT <(printf 'A first fortune.\n-- Someone\n*\nA second, caf\x82 included.\n*\n') ||
  fail "the import put other quotes in place: $(cat quotes/QUOTES.DAT)"

# The README's --remember: the caller of node 3 sees both quotes of the home
# before either comes again, and the sysop sees what comes next.
mkdir callers
remembered=(--remember "$work/callers" --home quotes --no-wait --color=never --charset=cp437
  -D node3/door32.sys)
shown=()
for call in 1 2 3; do
  shown+=("$(quote-door "${remembered[@]}" </dev/null 2>err | head -n 1)") ||
    fail "a remembered run ended with $?"
  [ ! -s err ] || fail "a remembered run said: $(cat err)"
done
[ "${shown[0]}" != "${shown[1]}" ] && [ "${shown[1]}" != "${shown[2]}" ] ||
  fail "a remembered caller was shown: ${shown[*]}"
[ "$(find callers -type f -size 40c | wc -l)" = 1 ] || fail "the callers' folder holds: $(ls -l callers)"
quote-door --remember "$work/callers" --version | grep -qx "remember: on, in $work/callers" ||
  fail "--version does not say where callers are remembered"
quote-door --remember "$work/callers" --home quotes --list --remembered ada | grep -q '^--- quote ' ||
  fail "--list --remembered ada listed no quote"
echo "the installed tools run: a door, --check, --list, --from-fortune, --version, the examples, --remember"
