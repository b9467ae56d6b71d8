#!/usr/bin/env python3
"""tcmon's wake-ups a second and processor share in a tmux terminal, run by hand.

Starts the built tcmon (by default `--board=sim`) in a tmux server of its own at 80x25, lets it
settle for a few seconds, then counts over the measuring time the voluntary context switches of
all its threads (/proc/PID/task/*/status: each one is a sleep that ended, a wake-up) and its user
and system time (/proc/PID/stat), and prints them against the wall time. At the end a key is
typed and the time until the process is gone is printed too; with --end-samples, so is the time
from SIGTERM, and from a key, to the end over that many short runs each, sent at a random moment.

    bench/tcmon_wakeups.py build/tcmon/tcmon [--seconds 30] [--end-samples 20] [-- OPTION...]

The options after `--` replace `--board=sim` (say `-- --board=sim --log=/tmp/x.csv`).
"""

import argparse
import os
import random
import shlex
import signal
import subprocess
import sys
import tempfile
import time
import uuid


def context_switches(pid):
    """(voluntary, involuntary) context switches, summed over the process's threads."""
    voluntary = involuntary = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as status:
                for line in status:
                    name, _, value = line.partition(":")
                    if name == "voluntary_ctxt_switches":
                        voluntary += int(value)
                    elif name == "nonvoluntary_ctxt_switches":
                        involuntary += int(value)
        except FileNotFoundError:
            pass  # a thread that ended in between
    return voluntary, involuntary


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        # The command name may hold blanks; the fields after its closing parenthesis are fixed.
        fields = stat.read().rsplit(")", 1)[1].split()
    utime_ticks, stime_ticks = int(fields[11]), int(fields[12])
    return (utime_ticks + stime_ticks) / os.sysconf("SC_CLK_TCK")


def children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as listing:
            return [int(child) for child in listing.read().split()]
    except FileNotFoundError:
        return []


def find_program(shell_pid, name, timeout_s=10.0):
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        for child in children(shell_pid):
            try:
                with open(f"/proc/{child}/comm") as comm:
                    if comm.read().strip() == name:
                        return child
            except FileNotFoundError:
                pass
        time.sleep(0.02)
    raise RuntimeError(f"{name} did not start")


class TmuxRun:
    """tcmon in a tmux server of its own at 80x25; the server is ended by close()."""

    def __init__(self, tcmon, options):
        self.socket = "wakeups-" + uuid.uuid4().hex[:12]
        workdir = tempfile.mkdtemp(prefix="tcmon-wakeups-")
        command = " ".join(shlex.quote(word) for word in [os.path.abspath(tcmon), *options])
        # The shell stays the pane's process, so that tcmon is its child and can be found.
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", "-s", "bench",
                  f"cd {shlex.quote(workdir)} && TERM=screen {command}; sleep 600")
        self.shell_pid = int(self.tmux("list-panes", "-t", "bench", "-F", "#{pane_pid}").split()[0])
        self.pid = find_program(self.shell_pid, "tcmon")

    def tmux(self, *tmux_args):
        return subprocess.run(["tmux", "-L", self.socket, *tmux_args], check=True,
                              capture_output=True, text=True, timeout=20).stdout

    def end_by(self, way):
        """Ends tcmon by a typed key or by SIGTERM; the seconds until the process is gone."""
        sent = time.monotonic()
        if way == "key":
            self.tmux("send-keys", "-t", "bench", "q")
        else:
            os.kill(self.pid, signal.SIGTERM)
        while self.pid in children(self.shell_pid):
            if time.monotonic() - sent > 30:
                raise RuntimeError(f"tcmon did not end after {way}")
            time.sleep(0.001)
        return time.monotonic() - sent

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tcmon")
    parser.add_argument("--seconds", type=float, default=30.0)
    parser.add_argument("--settle-seconds", type=float, default=3.0)
    parser.add_argument("--end-samples", type=int, default=0,
                        help="then this many short runs ended by SIGTERM at random times")
    arguments = sys.argv[1:]
    options = ["--board=sim"]
    if "--" in arguments:
        split = arguments.index("--")
        arguments, options = arguments[:split], arguments[split + 1:]
    args = parser.parse_args(arguments)
    args.options = options

    run = TmuxRun(args.tcmon, args.options)
    try:
        time.sleep(args.settle_seconds)
        started = time.monotonic()
        voluntary_0, involuntary_0 = context_switches(run.pid)
        cpu_0 = cpu_seconds(run.pid)
        time.sleep(args.seconds)
        voluntary_1, involuntary_1 = context_switches(run.pid)
        cpu_1 = cpu_seconds(run.pid)
        wall_s = time.monotonic() - started
        screen = run.tmux("capture-pane", "-p", "-t", "bench")
        key_to_end_s = run.end_by("key")
    finally:
        run.close()

    voluntary = voluntary_1 - voluntary_0
    involuntary = involuntary_1 - involuntary_0
    cpu_s = cpu_1 - cpu_0
    print(f"options {' '.join(args.options)}")
    print(f"wall {wall_s:.2f} s  voluntary switches {voluntary} ({voluntary / wall_s:.1f} /s)  "
          f"involuntary {involuntary} ({involuntary / wall_s:.1f} /s)")
    print(f"cpu {cpu_s:.2f} s  cpu share {100.0 * cpu_s / wall_s:.3f} %  "
          f"({1e6 * cpu_s / max(voluntary, 1):.0f} us per wake-up)")
    print(f"key to end {1000.0 * key_to_end_s:.0f} ms")
    if "-------" in screen or "not answer" in screen:
        print("note: the screen shows a reading that failed:\n" + screen)

    for way in ("sigterm", "key"):
        ends_ms = []
        for _ in range(args.end_samples):
            run = TmuxRun(args.tcmon, args.options)
            try:
                time.sleep(random.uniform(1.0, 3.0))
                ends_ms.append(1000.0 * run.end_by(way))
            finally:
                run.close()
        if ends_ms:
            ends_ms.sort()
            print(f"{way} to end over {len(ends_ms)} runs: median "
                  f"{ends_ms[len(ends_ms) // 2]:.1f} ms  max {ends_ms[-1]:.1f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
