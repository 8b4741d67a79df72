#!/bin/sh
# SPDX-License-Identifier: MIT
# A quote for each login, from /etc/profile.d or a user's ~/.profile: the
# prompt's text still shows, but nobody has to press a key. The quotes are
# those of /etc/quote-door/quote-door.conf, as the BBS's doors show.
if [ -t 1 ]; then
  quote-door --no-wait </dev/null
fi
