#!/bin/sh
# SPDX-License-Identifier: MIT
# The door command of a BBS node: the BBS writes the caller's drop file into
# the node's folder, then runs this with that folder as $1. Where the quotes
# are, the log and the rest come from /etc/quote-door/quote-door.conf, which
# every node's run reads alike.
node_folder=${1:?usage: bbs-door.sh NODE_FOLDER}
# BBSes write DOOR32.SYS in either case: the first name that matches in byte
# order, or door32.sys, which quote-door then says it cannot read.
drop_file=$node_folder/door32.sys
LC_ALL=C
for name in "$node_folder"/[Dd][Oo][Oo][Rr]32.[Ss][Yy][Ss]; do
  if [ -e "$name" ]; then
    drop_file=$name
    break
  fi
done
unset LC_ALL
exec quote-door --dropfile "$drop_file"
