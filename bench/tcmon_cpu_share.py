#!/usr/bin/env python3
"""tcmon's processor time against wall time on the simulated board, run by hand.

Runs the built tcmon with its keys from a pseudo-terminal on which nothing is typed (redirected
input would end it at the first key poll) and its output to /dev/null, or with --drawn to the
pseudo-terminal too, for some seconds; then reads its user and system time from /proc/PID/stat
and prints them as a share of the wall time.

    bench/tcmon_cpu_share.py build/tcmon/tcmon [--seconds 10] [--board sim] [--drawn]
"""

import argparse
import os
import pty
import subprocess
import sys
import time


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        # The command name may hold blanks; the fields after its closing parenthesis are fixed.
        fields = stat.read().rsplit(")", 1)[1].split()
    utime_ticks, stime_ticks = int(fields[11]), int(fields[12])
    return (utime_ticks + stime_ticks) / os.sysconf("SC_CLK_TCK")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tcmon")
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--board", default="sim")
    parser.add_argument("--drawn", action="store_true", help="draw the screen on the terminal")
    args = parser.parse_args()

    controller, terminal = pty.openpty()
    os.set_blocking(controller, False)
    environment = dict(os.environ, TERM=os.environ.get("TERM", "xterm"))
    with open(os.devnull, "wb") as null:
        started = time.monotonic()
        process = subprocess.Popen([args.tcmon, "--board=" + args.board], stdin=terminal,
                                   stdout=terminal if args.drawn else null, env=environment)
        # Keep the terminal's output drained, so that drawing never blocks.
        while time.monotonic() - started < args.seconds:
            try:
                os.read(controller, 65536)
            except BlockingIOError:
                pass
            time.sleep(0.05)
        cpu_s = cpu_seconds(process.pid)
        wall_s = time.monotonic() - started
        os.write(controller, b"q")  # any key ends tcmon after its pass
        process.wait(timeout=30)
        os.close(terminal)
        os.close(controller)
    print(f"wall {wall_s:.2f} s  cpu {cpu_s:.2f} s  cpu share {100.0 * cpu_s / wall_s:.2f} %")
    return 0


if __name__ == "__main__":
    sys.exit(main())
