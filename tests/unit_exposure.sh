#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the build into a temporary prefix and rates the installed service
# unit with systemd's own security analysis: its exposure must stay at 2.0 or
# less for a service that anonymous callers reach. Skipped (77) without systemd.
set -eu
build=$1
command -v systemd-analyze >/dev/null || { echo "systemd-analyze is not installed"; exit 77; }
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
unit="$prefix/share/doc/quote-door/examples/quote-door@.service"
status=0
report=$(systemd-analyze security --offline=yes --threshold=2 "$unit" 2>&1) || status=$?
echo "$report" | tail -n 1
exit "$status"
