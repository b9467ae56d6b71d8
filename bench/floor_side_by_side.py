#!/usr/bin/env python3
"""A headless tcmon with a log and a metrics file beside the floor program, run by hand.

Starts bench/headless_floor (the settling rule's waits and the record's durable writes alone)
and `tcmon --headless --board=sim --log=... --metrics=...` together, in folders of their own on
the same file system, lets them settle, then measures both over the same seconds: processor time
from each thread's scheduler run time (/proc/PID/task/TID/schedstat, or .../sched where the
kernel keeps no schedstat, or the threads' ticks as a last resort) and wake-ups as the threads'
voluntary context switches. Prints, for each round, each program's processor milliseconds and
wake-ups a second and the ratio of their processor time, then the median of the rounds.

    bench/floor_side_by_side.py build/tcmon/tcmon [--floor build/bench/headless_floor]
        [--seconds 60] [--rounds 3] [--monitors 1] [--baseline OTHER_TCMON] [--folder DIR]
        [-- TCMON_OPTION...]

With --monitors N, N monitors run at once beside the one floor, each with its own files, and
the figures are each monitor's (their median, and the largest). With --baseline, as many
monitors of another build run in the same window too, and each round also prints the ratio of
the two builds' processor time: on a shared machine the rounds differ by more than a change
does, so two builds are compared only side by side. Options after `--` go to every tcmon (say
`-- --metrics-interval=10`). Run as root, the files' folder is opened to all, since the monitor
gives up root for nobody.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def thread_ids(pid):
    try:
        return os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return []


def run_time_ns(pid, tid):
    """The thread's time on a processor, in nanoseconds, as finely as the kernel keeps it."""
    base = f"/proc/{pid}/task/{tid}"
    with open(f"{base}/schedstat") as schedstat:
        on_cpu_ns = int(schedstat.read().split()[0])
    if on_cpu_ns > 0:
        return on_cpu_ns
    try:
        with open(f"{base}/sched") as sched:
            for line in sched:
                if line.startswith("se.sum_exec_runtime"):
                    return round(float(line.split(":")[1]) * 1e6)  # milliseconds there
    except FileNotFoundError:
        pass
    with open(f"{base}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1_000_000_000 // os.sysconf("SC_CLK_TCK")


def voluntary_switches(pid, tid):
    with open(f"/proc/{pid}/task/{tid}/status") as status:
        for line in status:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split(":")[1])
    return 0


def snapshot(pid):
    """{thread: (run time ns, voluntary switches)} of the process's threads now."""
    figures = {}
    for tid in thread_ids(pid):
        try:
            figures[tid] = (run_time_ns(pid, tid), voluntary_switches(pid, tid))
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended in between
    return figures


def spent(before, after):
    """(processor ns, wake-ups) between two snapshots, over the threads alive at both."""
    cpu_ns = wakeups = 0
    for tid, (cpu_after, switches_after) in after.items():
        cpu_before, switches_before = before.get(tid, (0, 0))
        cpu_ns += cpu_after - cpu_before
        wakeups += switches_after - switches_before
    return cpu_ns, wakeups


def open_to_all(folder):
    if os.geteuid() == 0:
        os.chmod(folder, 0o777)  # tcmon run as root goes on as nobody


def start_monitors(binary, name, count, top, tcmon_options):
    monitors = []
    for number in range(count):
        folder = os.path.join(top, f"{name}{number}")
        os.mkdir(folder)
        open_to_all(folder)
        command = [binary, "--headless", "--board=sim", f"--log={folder}/tcmon.csv",
                   f"--metrics={folder}/tcmon.prom", *tcmon_options]
        monitors.append(subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL))
    return monitors


def one_round(args, tcmon_options):
    """The floor's figures, each monitor's and each baseline monitor's, as (ms/s, wake-ups/s)."""
    top = tempfile.mkdtemp(prefix="floor_side_by_side.", dir=args.folder)
    open_to_all(top)
    processes = []
    try:
        floor_folder = os.path.join(top, "floor")
        os.mkdir(floor_folder)
        processes = [subprocess.Popen([args.floor, f"--folder={floor_folder}"])]
        processes += start_monitors(args.tcmon, "tcmon", args.monitors, top, tcmon_options)
        if args.baseline:
            processes += start_monitors(args.baseline, "baseline", args.monitors, top,
                                        tcmon_options)
        time.sleep(args.settle)
        for process in processes:
            if process.poll() is not None:
                sys.exit(f"{process.args[0]} ended early with {process.returncode}")
        before = [snapshot(process.pid) for process in processes]
        started = time.monotonic()
        time.sleep(args.seconds)
        after = [snapshot(process.pid) for process in processes]
        wall_s = time.monotonic() - started
    finally:
        for process in processes:
            process.send_signal(signal.SIGTERM)
        for process in processes:
            try:
                process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(top, ignore_errors=True)
    figures = []
    for first, last in zip(before, after):
        cpu_ns, wakeups = spent(first, last)
        figures.append((cpu_ns / 1e6 / wall_s, wakeups / wall_s))
    count = args.monitors
    return figures[0], figures[1:1 + count], figures[1 + count:]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tcmon")
    parser.add_argument("--floor", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                        "bench", "headless_floor"))
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--settle", type=float, default=5.0)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--monitors", type=int, default=1)
    parser.add_argument("--baseline", help="another tcmon build, run beside in the same window")
    parser.add_argument("--folder", default="/var/tmp",
                        help="where the files go: a disk, not a tmpfs, so that the syncs cost")
    parser.add_argument("tcmon_options", nargs="*")
    args = parser.parse_args()

    ratios, floor_wakeups, monitor_wakeups, monitor_cpu, floor_cpu = [], [], [], [], []
    baseline_ratios = []
    for number in range(1, args.rounds + 1):
        (floor_ms, floor_wake), monitors, baselines = one_round(args, args.tcmon_options)
        each_ms = [ms for ms, _ in monitors]
        cpu_ms = statistics.median(each_ms)
        wake = statistics.median(wake for _, wake in monitors)
        ratios.append(cpu_ms / floor_ms)
        floor_cpu.append(floor_ms)
        floor_wakeups.append(floor_wake)
        monitor_cpu.append(cpu_ms)
        monitor_wakeups.append(wake)
        most = f" (largest {max(each_ms):.3f} ms/s)" if len(monitors) > 1 else ""
        line = (f"round {number}: floor {floor_ms:.3f} ms/s, {floor_wake:.2f} wake-ups/s; "
                f"tcmon {cpu_ms:.3f} ms/s{most}, {wake:.2f} wake-ups/s; "
                f"tcmon/floor {cpu_ms / floor_ms:.3f}")
        if baselines:
            baseline_ms = statistics.median(ms for ms, _ in baselines)
            baseline_ratios.append(cpu_ms / baseline_ms)
            line += (f"; baseline {baseline_ms:.3f} ms/s, baseline/floor "
                     f"{baseline_ms / floor_ms:.3f}, tcmon/baseline {cpu_ms / baseline_ms:.3f}")
        print(line, flush=True)
    median = statistics.median
    line = (f"median of {args.rounds} ({args.seconds:.0f} s each, {args.monitors} monitor(s)): "
            f"floor {median(floor_cpu):.3f} ms/s, {median(floor_wakeups):.2f} wake-ups/s; "
            f"tcmon {median(monitor_cpu):.3f} ms/s, {median(monitor_wakeups):.2f} wake-ups/s; "
            f"tcmon/floor {median(ratios):.3f}")
    if baseline_ratios:
        line += f"; tcmon/baseline {median(baseline_ratios):.3f}"
    print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
