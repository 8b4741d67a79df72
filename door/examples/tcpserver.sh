#!/bin/sh
# SPDX-License-Identifier: MIT
# quote-door on port 2323 of every address, one run per connection, at most
# 32 at once, with tcpserver from ucspi-tcp. Its diagnostics go to this
# script's standard error, not to the caller.
exec tcpserver -c 32 -v 0.0.0.0 2323 quote-door --telnet
