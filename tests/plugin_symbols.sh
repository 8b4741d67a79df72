#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails unless the module reaches the outside world only through its host:
# it may import nothing but what the compiler calls on its own (on a 32-bit
# processor also its helpers for 64-bit numbers, such as __ctzdi2, and on ARM
# the __aeabi_ ones of its run-time ABI, such as __aeabi_ldivmod), and may
# export nothing but its header (and the sanitizers' marks of it).
# Arguments: the nm that reads the module's processor, and the module.
set -eu
nm=$1
module=$2

undefined=$("$nm" -D --undefined-only "$module" | awk '{ sub(/@.*/, "", $NF); print $NF }')
bad=$(printf '%s\n' "$undefined" | grep -v -E \
  '^(memcpy|memset|memmove|__stack_chk_fail|__cxa_finalize|__gmon_start__|_ITM_.*|__asan_.*|__ubsan_.*|__sanitizer_.*|__tls_get_addr|__[a-z]+[sdt]i[234]|__aeabi_.*)?$' || true)
if [ -n "$bad" ]; then
  echo "$module imports what its host should serve:"
  printf '  %s\n' $bad
  exit 1
fi

exported=$("$nm" -D --defined-only "$module" | awk '{ print $NF }' | grep -v -E '^(_init|_fini|__odr_asan\..*)$' || true)
if [ "$exported" != bbs_plugin_header ]; then
  echo "$module should export bbs_plugin_header alone, but exports:"
  printf '  %s\n' $exported
  exit 1
fi
echo "$module: no I/O of its own; exports bbs_plugin_header"
