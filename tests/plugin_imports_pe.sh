#!/bin/sh
# SPDX-License-Identifier: MIT
# The symbol check of a Windows module (a PE DLL), read with the cross
# objdump given first: it may import nothing but what mingw-w64's start-up
# and run-time code of a DLL imports on its own, and what the compiler calls
# (memcpy, memset, memmove), from KERNEL32.dll and msvcrt.dll alone; and may
# export nothing but its header.
set -eu
objdump=$1
module=$2

headers=$("$objdump" -p "$module")
# Lines "DLL: NAME" for each import, from the import tables' listing.
imports=$(printf '%s\n' "$headers" | awk '
  /^\tDLL Name: / { dll = $3; next }
  dll != "" && /^\t[0-9a-f]+\t +[0-9]+ +[^ ]+/ { print dll ": " $3; next }
  /^$/ { dll = "" }')
start_up='DeleteCriticalSection|EnterCriticalSection|GetLastError|InitializeCriticalSection|LeaveCriticalSection|Sleep|TlsGetValue|VirtualProtect|VirtualQuery'
run_time='__iob_func|_amsg_exit|_initterm|_lock|_unlock|abort|calloc|free|fwrite|realloc|strlen|strncmp|vfprintf|memcpy|memset|memmove'
bad=$(printf '%s\n' "$imports" | grep -v -E \
  "^((KERNEL32\.dll|kernel32\.dll): ($start_up)|msvcrt\.dll: ($run_time))?\$" || true)
if [ -n "$bad" ]; then
  echo "$module imports what its host should serve:"
  printf '%s\n' "$bad" | sed 's/^/  /'
  exit 1
fi

exported=$(printf '%s\n' "$headers" | awk '
  /^\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
  table && /^\t\[ *[0-9]+\] / { print $NF; next }
  table { table = 0 }')
if [ "$exported" != bbs_plugin_header ]; then
  echo "$module should export bbs_plugin_header alone, but exports:"
  printf '  %s\n' $exported
  exit 1
fi
echo "$module: no I/O of its own; exports bbs_plugin_header"
