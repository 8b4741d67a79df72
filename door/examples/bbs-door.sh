#!/bin/sh
# SPDX-License-Identifier: MIT
# The door command of a BBS node: the BBS writes the caller's drop file into
# the node's folder, then runs this with that folder as $1. QUOTE_FOLDER and
# QUOTE_LOG name the quotes' folder and the log, when not the ones below.
node_folder=${1:?usage: bbs-door.sh NODE_FOLDER}
exec quote-door --dropfile "$node_folder/door32.sys" --home "${QUOTE_FOLDER:-/srv/bbs/quotes}" \
  --log "${QUOTE_LOG:-/var/log/quote-door.log}"
