#!/bin/sh
# SPDX-License-Identifier: MIT
# The door command of a BBS node: the BBS writes the caller's drop file into
# the node's folder, then runs this with that folder as $1. Where the quotes
# are, the log and the rest come from /etc/quote-door/quote-door.conf, which
# every node's run reads alike.
node_folder=${1:?usage: bbs-door.sh NODE_FOLDER}
exec quote-door --dropfile "$node_folder/door32.sys"
