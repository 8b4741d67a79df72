#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a Windows program of the build under wine, quietly: the emulator of the
# Windows build's tests. WINEPREFIX is best set to a folder of the build tree
# and made once beforehand with wineboot (.ci/run does both).
export WINEDEBUG=${WINEDEBUG:--all}
exec wine "$@"
