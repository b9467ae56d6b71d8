"""End-to-end tests of the standard descriptors: started with one closed, the programs use
/dev/null in its place and end cleanly; --help and --version that cannot be written fail."""

import os
import shlex
import subprocess
import time
import unittest

from program_texts import HEADING
from tmux_session import TmuxSession, binary

TCMON = binary("tcmon")
ADCVIEW = binary("adcview")
# A board that never answers keeps tcmon in its first pass for seconds: time to look at it.
SLOW_BOARD = "--board=sim:busy=stuck"
O_CLOEXEC = 0o2000000


def open_descriptors(pid):
    """{descriptor: (what it points to, its open flags)} of a running process."""
    found = {}
    for name in os.listdir(f"/proc/{pid}/fd"):
        fd = int(name)
        try:
            target = os.readlink(f"/proc/{pid}/fd/{name}")
            with open(f"/proc/{pid}/fdinfo/{name}") as info:
                flags = next(int(line.split()[1], 8) for line in info
                             if line.startswith("flags:"))
        except FileNotFoundError:
            continue  # closed while we looked
        found[fd] = (target, flags)
    return found


def descriptors_once_in_place(tmux, fd, timeout_s=30.0):
    """The running tcmon's descriptors, once it has started and descriptor fd is open again (a
    closed one is filled in at the very start, which may not have run yet when we first look)."""
    deadline = time.monotonic() + timeout_s
    while True:
        try:
            descriptors = open_descriptors(tmux.child_pid("tcmon"))
            if fd in descriptors:
                return descriptors
        except (IndexError, FileNotFoundError):
            pass  # not started yet, or between two looks
        if time.monotonic() > deadline:
            raise AssertionError(f"tcmon never had descriptor {fd} open")
        time.sleep(0.02)


class ClosedStandardDescriptors(unittest.TestCase):
    def test_each_closed_one_gets_dev_null_and_the_run_ends_cleanly(self):
        # (redirection, the descriptor it closes, whether the screen is drawn on the terminal,
        #  whether the run ends by itself: keys from /dev/null end it at its first key poll)
        cases = [("<&-", 0, True, True), (">&-", 1, False, False), ("2>&-", 2, True, False)]
        for redirection, closed_fd, drawn, ends_by_itself in cases:
            with self.subTest(redirection=redirection):
                command = f"{shlex.quote(TCMON)} {SLOW_BOARD} {redirection}"
                with TmuxSession(command) as tmux:
                    if drawn:
                        tmux.wait_until(lambda r: r[0].startswith(HEADING), what="the screen")
                    descriptors = descriptors_once_in_place(tmux, closed_fd)
                    self.assertEqual(descriptors[closed_fd][0], "/dev/null")
                    # Everything the program opened itself is closed on exec.
                    for fd, (target, flags) in descriptors.items():
                        if fd > 2:
                            self.assertTrue(flags & O_CLOEXEC, f"descriptor {fd}: {target}")
                    if ends_by_itself:
                        status = tmux.wait_for_exit(timeout_s=60)
                    else:
                        status = tmux.wait_for_exit_sending("q", timeout_s=60)
                    self.assertEqual(status, 0)
                    if not drawn:
                        self.assertNotIn("Thermometer", tmux.history())


class WriteErrors(unittest.TestCase):
    def test_help_and_version_to_a_full_device_fail_with_one_line(self):
        for program in (TCMON, ADCVIEW):
            for option in ("--help", "--version"):
                with self.subTest(program=os.path.basename(program), option=option):
                    with open("/dev/full", "w") as full:
                        result = subprocess.run([program, option], stdout=full,
                                                stderr=subprocess.PIPE, text=True, timeout=10)
                    self.assertEqual(result.returncode, 1)
                    name = os.path.basename(program)
                    self.assertEqual(result.stderr, f"{name}: cannot write to standard output: "
                                                    "No space left on device\n")


if __name__ == "__main__":
    unittest.main()
