#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# What asking a door's caller's terminal costs the caller: the time from the
# door's start to its prompt on a DOOR32.SYS socket on 127.0.0.1, for a
# terminal that answers the probe at once, one that never answers, and no
# probe (--charset=cp437); the median of RUNS runs each.
#   bench/probe_cost.py BUILD/quote-door [RUNS]
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import time

door = sys.argv[1]
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 21
probe = b"\x1b[s\x1b[6n\xc3\xa4\x1b[6n\x1b[999C\x1b[6n"


def one_run(folder, options, answers):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    caller = socket.create_connection(listener.getsockname())
    line, _ = listener.accept()
    listener.close()
    drop = os.path.join(folder, "door32.sys")
    with open(drop, "w") as f:
        f.write("2\r\n%d\r\n38400\r\nBBS\r\n1\r\nAda\r\nada\r\n10\r\n30\r\n1\r\n1\r\n" % line.fileno())
    started = time.monotonic()
    child = subprocess.Popen([door, "--color=never", "-D", drop] + options,
                             pass_fds=[line.fileno()], stdout=subprocess.DEVNULL)
    line.close()
    seen = b""
    caller.settimeout(10)
    while b"KEY ]" not in seen:
        got = caller.recv(4096)
        if not got:
            break
        seen += got
        if answers and probe in seen:
            caller.sendall(b"\x1b[1;1R\x1b[1;2R\x1b[1;80R")
            answers = False
    took = time.monotonic() - started
    caller.sendall(b"k")
    child.wait(10)
    caller.close()
    return took


with tempfile.TemporaryDirectory() as folder:
    for what, options, answers in [("no probe (--charset=cp437)", ["--charset=cp437"], False),
                                   ("a terminal that answers", [], True),
                                   ("a terminal that never answers", [], False)]:
        times = [one_run(folder, options, answers) for _ in range(runs)]
        print("%-32s median %7.1f ms to the prompt (min %.1f, max %.1f; %d runs)" %
              (what, 1000 * statistics.median(times), 1000 * min(times), 1000 * max(times), runs))
