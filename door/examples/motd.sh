#!/bin/sh
# SPDX-License-Identifier: MIT
# A quote for each login, from /etc/profile.d or a user's ~/.profile: the
# prompt's text still shows, but nobody has to press a key. QUOTE_FOLDER names
# the quotes' folder, when not the one below.
if [ -t 1 ]; then
  quote-door --no-wait --home "${QUOTE_FOLDER:-/srv/bbs/quotes}" </dev/null
fi
