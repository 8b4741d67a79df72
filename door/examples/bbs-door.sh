#!/bin/sh
# SPDX-License-Identifier: MIT
# The door command of a BBS node: the BBS writes the caller's drop file into
# the node's folder, then runs this with that folder as $1.
node_folder=${1:?usage: bbs-door.sh NODE_FOLDER}
exec quote-door --dropfile "$node_folder/door32.sys" --home /srv/bbs/quotes \
  --log /var/log/quote-door.log
