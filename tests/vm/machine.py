"""What both test machines share: a qemu run in software emulation, bounded in time, and the
"@@ CASE KEY VALUE" lines that the guest reports on its serial console."""
import subprocess
import time

BOOT_TIMEOUT_S = 300


def run_machine(arguments):
    """Runs qemu with two processors, the serial console on standard output and no reboot, plus
    the given arguments (memory, kernel, disks, command line); returns the console's text and the
    seconds from start to end. A machine that does not end within BOOT_TIMEOUT_S is stopped and
    the console says so."""
    command = ["qemu-system-x86_64", "-accel", "tcg", "-smp", "2", "-nographic", "-no-reboot",
               *arguments]
    started = time.monotonic()
    try:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=BOOT_TIMEOUT_S)
        console = done.stdout.decode("utf-8", "replace")
    except subprocess.TimeoutExpired as timed_out:
        console = (timed_out.stdout or b"").decode("utf-8", "replace")
        console += f"\n(the machine did not end within {BOOT_TIMEOUT_S} s)\n"
    return console, time.monotonic() - started


def parse_reports(console):
    """{case: {key: [value, ...]}} from the "@@ CASE KEY VALUE" lines, wherever "@@ " begins on
    a line (a journal or a kernel message may stand before it)."""
    reports = {}
    for line in console.replace("\r", "").splitlines():
        at = line.find("@@ ")
        if at < 0:
            continue
        words = line[at + 3:].split(" ", 2)
        case, key = words[0], words[1] if len(words) > 1 else ""
        value = words[2] if len(words) > 2 else ""
        reports.setdefault(case, {}).setdefault(key, []).append(value)
    return reports
