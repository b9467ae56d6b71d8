#!/usr/bin/env python3
"""The memory a headless run touches at each wake-up, the monitor's beside the floor program's.

Runs `tcmon --headless --board=sim --log --metrics` and bench/headless_floor, one after the
other, each for some seconds under valgrind's lackey tool, which prints every instruction fetch
and data access with the system calls and the thread switches. The main thread's accesses are
split at its sleeps, the first wake-ups (the start) are left out, and for each wake-up the
distinct 4 KiB pages and 64-byte lines are counted, by mapping. Prints the medians of each
program and the monitor's ratio to the floor.

After a sleep most of what a wake-up touches has to come back into the caches and the TLB, and
on a shared machine that costs more than the instructions; processor time there varies by a
tenth from window to window, where these counts are the same run after run.

    bench/wakeup_footprint.py build/tcmon/tcmon [--floor build/bench/headless_floor]
                              [--seconds 30] [--skip 40]
"""

import argparse
import collections
import os
import re
import shutil
import statistics
import subprocess
import tempfile
import threading
import time

SLEEPS = ("sys_ppoll", "sys_clock_nanosleep", "sys_nanosleep", "sys_poll")
ACCESS = re.compile(r"^(?:I  | [LSM] )([0-9a-f]+),")
RUNNING = re.compile(r"SCHED\[(\d+)\]:  acquired lock")
SYSCALL = re.compile(r"^SYSCALL\[\d+,(\d+)\]\(\d+\) (\w+)")


class WakeUps:
    """The main thread's accesses, one set of lines per wake-up."""

    def __init__(self):
        self.main_tid = None
        self.running = None
        self.lines = set()
        self.code_lines = set()
        self.wake_ups = []

    def take(self, line):
        access = ACCESS.match(line)
        if access:
            if self.running == self.main_tid:
                address = int(access.group(1), 16)
                self.lines.add(address >> 6)
                if line[0] == "I":
                    self.code_lines.add(address >> 6)
            return
        running = RUNNING.search(line)
        if running:
            self.running = running.group(1)
            if self.main_tid is None:
                self.main_tid = self.running
            return
        syscall = SYSCALL.match(line)
        if syscall and syscall.group(2) in SLEEPS and syscall.group(1) == self.main_tid:
            self.wake_ups.append((frozenset(self.lines), frozenset(self.code_lines)))
            self.lines, self.code_lines = set(), set()


def read_maps(pid):
    regions = []
    with open(f"/proc/{pid}/maps") as maps:
        for entry in maps:
            fields = entry.split()
            low, high = (int(end, 16) for end in fields[0].split("-"))
            name = os.path.basename(fields[5]) if len(fields) > 5 else "[anonymous]"
            regions.append((low, high, f"{name} {fields[1]}"))
    return regions


def region_of(regions, address):
    for low, high, name in regions:
        if low <= address < high:
            return name
    return "[valgrind]"


def run_traced(command, seconds, folder):
    """The wake-ups of command under lackey, and its mappings a while into the run."""
    wake_ups = WakeUps()
    trace_read, trace_write = os.pipe()
    valgrind = subprocess.Popen(
        ["valgrind", "--tool=lackey", "--trace-mem=yes", "--trace-syscalls=yes",
         "--trace-sched=yes", f"--log-fd={trace_write}", *command],
        pass_fds=(trace_write,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL, cwd=folder)
    os.close(trace_write)

    def read_trace():
        with open(trace_read, errors="replace") as trace:
            for line in trace:
                wake_ups.take(line)

    reader = threading.Thread(target=read_trace)
    reader.start()
    time.sleep(seconds / 2)
    regions = read_maps(valgrind.pid)
    time.sleep(seconds / 2)
    valgrind.terminate()
    valgrind.wait(timeout=60)
    reader.join(timeout=120)
    return wake_ups.wake_ups, regions


def summary(name, wake_ups, regions, skip):
    steady = wake_ups[skip:]
    if len(steady) < 10:
        raise SystemExit(f"{name}: only {len(steady)} wake-ups after the first {skip}")
    pages = [len({line >> 6 for line in lines}) for lines, _ in steady]
    lines = [len(lines) for lines, _ in steady]
    code = [len(code) for _, code in steady]
    by_region = collections.Counter()
    for touched, _ in steady:
        for page in {line >> 6 for line in touched}:
            by_region[region_of(regions, page << 12)] += 1
    figures = {"pages": statistics.median(pages), "lines": statistics.median(lines),
               "code lines": statistics.median(code)}
    print(f"{name}: {len(steady)} wake-ups; a wake-up's median: "
          + ", ".join(f"{value:g} {label}" for label, value in figures.items()))
    for region, count in by_region.most_common(8):
        print(f"    {count / len(steady):5.1f} pages  {region}")
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tcmon")
    parser.add_argument("--floor", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                        "bench", "headless_floor"))
    parser.add_argument("--seconds", type=float, default=30.0)
    parser.add_argument("--skip", type=int, default=40, help="wake-ups of the start left out")
    args = parser.parse_args()
    if shutil.which("valgrind") is None:
        raise SystemExit("wakeup_footprint.py needs valgrind")

    folder = tempfile.mkdtemp(prefix="wakeup_footprint.")
    os.chmod(folder, 0o777)  # tcmon run as root goes on as nobody
    try:
        tcmon_command = [os.path.abspath(args.tcmon), "--headless", "--board=sim",
                         "--log=tcmon.csv", "--metrics=tcmon.prom"]
        floor_command = [os.path.abspath(args.floor), f"--folder={folder}"]
        tcmon = summary("tcmon", *run_traced(tcmon_command, args.seconds, folder), args.skip)
        floor = summary("floor", *run_traced(floor_command, args.seconds, folder), args.skip)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("tcmon/floor: " + ", ".join(f"{label} {tcmon[label] / floor[label]:.2f}"
                                      for label in tcmon))


if __name__ == "__main__":
    main()
