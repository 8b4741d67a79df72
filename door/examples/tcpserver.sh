#!/bin/sh
# SPDX-License-Identifier: MIT
# quote-door on port 2323 of every address, one run per connection, at most
# 32 at once, with tcpserver from ucspi-tcp; QUOTE_DOOR_ADDRESS and
# QUOTE_DOOR_PORT choose others. No name is looked up (-H -R -l 0), so that a
# connection is served at once. Its arguments go to quote-door (--home DIR,
# a LABEL). Its diagnostics go to this script's standard error, not to the
# caller. Started as root, the runs are the user nobody's in the group
# quote-door, which may write the package's log folder /var/log/quote-door
# (QUOTE_DOOR_USER and QUOTE_DOOR_GROUP choose others); started as another
# user, they are that user's.
ids=
if [ "$(id -u)" -eq 0 ]; then
  user=${QUOTE_DOOR_USER:-nobody}
  group=${QUOTE_DOOR_GROUP:-quote-door}
  uid=$(id -u "$user") || exit 1
  gid=$(getent group "$group" | cut -d: -f3)
  if [ -z "$gid" ]; then
    echo "tcpserver.sh: no group $group (addgroup --system $group makes it)" >&2
    exit 1
  fi
  ids="-u $uid -g $gid"
fi
# $ids is numbers alone, split into options on purpose.
exec tcpserver $ids -H -R -l 0 -c 32 -v "${QUOTE_DOOR_ADDRESS:-0.0.0.0}" \
  "${QUOTE_DOOR_PORT:-2323}" quote-door --telnet "$@"
