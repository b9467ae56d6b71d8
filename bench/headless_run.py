#!/usr/bin/env python3
"""A headless tcmon with a log and a metrics file on the simulated board, run by hand: its
processor time against wall time, its peak resident size, each pass (the gap between two log
rows) against the settling rule's floor for that pass, and whether any row was lost.

    bench/headless_run.py build/tcmon/tcmon [--seconds 600] [--board sim] [--folder DIR]

The floor of a pass is worked out from the clock as bench/tcmon_pass_bench.cpp does: sixteen
settling waits back to back from the pass's start reading (the previous row's time, in
hundredths), each ending at the first hundredth whose single-precision seconds since midnight
differ from its start's by at least 0.06 s. The run is in UTC, so the log's time of day is the
clock's.
"""

import argparse
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time
from datetime import datetime

SETTLING_S = struct.unpack("f", struct.pack("f", 0.06))[0]
READINGS_PER_PASS = 16


def single(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def seconds_since_midnight(hundredths):
    return single(hundredths / 100.0)


def floor_s(start_hundredths):
    """The settling rule's own time for a pass that starts at this reading."""
    hundredths = start_hundredths
    for _ in range(READINGS_PER_PASS):
        start_s = seconds_since_midnight(hundredths)
        hundredths += 1
        while seconds_since_midnight(hundredths) - start_s < SETTLING_S:
            hundredths += 1
    return (hundredths - start_hundredths) / 100.0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def status_fields(pid):
    with open(f"/proc/{pid}/status") as status:
        return dict(line.rstrip("\n").split(":\t", 1) for line in status if ":\t" in line)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tcmon")
    parser.add_argument("--seconds", type=float, default=600.0)
    parser.add_argument("--board", default="sim")
    parser.add_argument("--folder", help="where the log and metrics go (a new one by default)")
    args = parser.parse_args()

    folder = args.folder or tempfile.mkdtemp(prefix="tcmon-headless-bench-")
    os.chmod(folder, 0o777)  # run as root, the monitor goes on as nobody
    log = os.path.join(folder, "tcmon.csv")
    metrics = os.path.join(folder, "tcmon.prom")
    environment = {k: v for k, v in os.environ.items() if k not in ("TERM", "SUDO_UID", "SUDO_GID")}
    environment["TZ"] = "UTC"
    started = time.monotonic()
    process = subprocess.Popen([args.tcmon, "--board=" + args.board, "--headless",
                                "--log=" + log, "--metrics=" + metrics],
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, env=environment, start_new_session=True)
    time.sleep(args.seconds)
    cpu_s = cpu_seconds(process.pid)
    wall_s = time.monotonic() - started
    status = status_fields(process.pid)
    process.send_signal(signal.SIGTERM)
    _, error = process.communicate(timeout=30)

    with open(log) as file:
        lines = file.read().splitlines()
    times = [datetime.fromisoformat(line.split(",")[0]) for line in lines[1:]]
    passes_total = None
    with open(metrics) as file:
        for line in file:
            if line.startswith("tcmon_passes_total"):
                passes_total = int(float(line.split()[-1]))
    deviations = []
    for earlier, later in zip(times, times[1:]):
        gap_s = (later - earlier).total_seconds()
        midnight = earlier.replace(hour=0, minute=0, second=0, microsecond=0)
        start_hundredths = int((earlier - midnight).total_seconds() * 1000) // 10
        deviations.append(gap_s / floor_s(start_hundredths) - 1.0)
    deviations.sort()

    print(f"wall {wall_s:.1f} s, processor {cpu_s:.2f} s: {100.0 * cpu_s / wall_s:.3f} % of wall")
    print(f"peak resident {status['VmHWM'].strip()}, now {status['VmRSS'].strip()}; "
          f"wake-ups {int(status['voluntary_ctxt_switches']) / wall_s:.1f}/s (main thread)")
    print(f"rows {len(times)}, passes by the metrics {passes_total}, "
          f"lost {'none' if passes_total == len(times) else passes_total - len(times)}")
    if deviations:
        print("pass gap against its floor: min {:+.3f} %, median {:+.3f} %, max {:+.3f} %, "
              "within 1 %: {} of {}".format(100 * deviations[0],
                                            100 * deviations[len(deviations) // 2],
                                            100 * deviations[-1],
                                            sum(abs(d) <= 0.01 for d in deviations),
                                            len(deviations)))
    print(f"exit {process.returncode}, standard error {error.decode()!r}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
