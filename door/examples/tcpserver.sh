#!/bin/sh
# SPDX-License-Identifier: MIT
# quote-door on port 2323 of every address, one run per connection, at most
# 32 at once, with tcpserver from ucspi-tcp; QUOTE_DOOR_ADDRESS and
# QUOTE_DOOR_PORT choose others. No name is looked up (-H -R -l 0), so that a
# connection is served at once. Its arguments go to quote-door (--home DIR,
# a LABEL). Its diagnostics go to this script's standard error, not to the
# caller.
exec tcpserver -H -R -l 0 -c 32 -v "${QUOTE_DOOR_ADDRESS:-0.0.0.0}" "${QUOTE_DOOR_PORT:-2323}" \
  quote-door --telnet "$@"
