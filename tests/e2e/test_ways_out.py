"""End-to-end tests of the ways a run ends from outside: ending signals while the programs wait,
a reader of the output that goes away, output that cannot be written, a terminal that hangs up.
They check that the program ends, and how; the bounds themselves are the unit tests' business."""

import os
import shlex
import shutil
import signal
import tempfile
import time
import unittest

from program_texts import ADC_PROMPT, HEADING, SCENE_25C
from tmux_session import TmuxSession, binary

TCMON = binary("tcmon")
ADCVIEW = binary("adcview")


def with_modes_check(command):
    """command, then EXIT=status and MODES-SAME when the terminal's modes are as they were."""
    return "sh -c " + shlex.quote(
        f"stty -g > before; {command}; echo EXIT=$? $(stty -g > after; "
        "cmp -s before after && echo MODES-SAME); sleep 30")


def shell_report(tmux, timeout_s=20.0):
    rows = tmux.wait_until(lambda r: any("EXIT=" in line for line in r), timeout_s=timeout_s,
                           what="the shell after the end")
    line = next(line for line in rows if "EXIT=" in line)
    return int(line.split("EXIT=")[1].split()[0]), "MODES-SAME" in line, rows


def gone(pid):
    """Whether process pid has ended (a zombie not yet reaped counts as ended)."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
    except (FileNotFoundError, ProcessLookupError):  # gone before the open, or before the read
        return True


def wait_until_gone(pid, timeout_s):
    deadline = time.monotonic() + timeout_s
    while not gone(pid):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


class EndingSignals(unittest.TestCase):
    def test_sigterm_and_sighup_during_the_address_prompt(self):
        for signal_number in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=signal_number.name):
                command = shlex.quote(ADCVIEW) + " --board=sim"
                with TmuxSession(with_modes_check(command)) as tmux:
                    tmux.wait_until(lambda r: r[0].startswith(ADC_PROMPT), what="the prompt")
                    tmux.send_text("79")
                    tmux.wait_until(lambda r: r[0].startswith(ADC_PROMPT + "79"),
                                    what="the typed digits")
                    os.kill(tmux.child_pid("adcview"), signal_number)
                    status, modes_same, rows = shell_report(tmux)
                    self.assertEqual(status, 128 + signal_number)
                    self.assertTrue(modes_same)
                    self.assertTrue(tmux.cursor_visible())
                    self.assertEqual(rows[0].rstrip(), ADC_PROMPT + "79")  # the last screen

    def test_sigterm_and_sigint_while_the_key_poll_reads_redirected_input(self):
        # Keys from a pipe that sends nothing: the poll waits in a read, which the signal ends.
        # With keys not from the terminal, SIGINT ends the program as SIGTERM does. (A pipe of
        # its own, so the shell does not wait for its writer.)
        for signal_number in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=signal_number.name):
                command = (f"mkfifo keys; (sleep 60 > keys &); "
                           f"{shlex.quote(TCMON)} --board={SCENE_25C} < keys")
                with TmuxSession(with_modes_check(command)) as tmux:
                    tmux.wait_until(lambda r: "25.0" in r[2], what="the first pass")
                    os.kill(tmux.child_pid("tcmon"), signal_number)
                    status, modes_same, rows = shell_report(tmux)
                    self.assertEqual(status, 128 + signal_number)
                    self.assertTrue(modes_same)
                    self.assertIn("25.0", rows[2])


class RedirectedOutput(unittest.TestCase):
    def test_a_reader_that_goes_away_ends_the_run_quietly_by_sigpipe(self):
        script = (f"{shlex.quote(TCMON)} --board=sim 2>errors | head -c 100 > /dev/null; "
                  "echo ${PIPESTATUS[0]} > status")
        with TmuxSession(with_modes_check("bash -c " + shlex.quote(script))) as tmux:
            status, modes_same, _ = shell_report(tmux, timeout_s=90)
            self.assertEqual(status, 0)  # the shell's; tcmon's own is in the file
            self.assertTrue(modes_same)
            with open(os.path.join(tmux.workdir, "status")) as status_file:
                self.assertEqual(int(status_file.read()), 128 + signal.SIGPIPE)
            with open(os.path.join(tmux.workdir, "errors")) as errors:
                self.assertEqual(errors.read(), "")

    def test_output_that_cannot_be_written_exits_1_with_one_line(self):
        command = f"{shlex.quote(TCMON)} --board=sim > /dev/full 2> errors"
        with TmuxSession(with_modes_check(command)) as tmux:
            tmux.send("x")  # ends the run after its first pass, whose output then fails
            status, modes_same, _ = shell_report(tmux)
            self.assertEqual(status, 1)
            self.assertTrue(modes_same)
            with open(os.path.join(tmux.workdir, "errors")) as errors:
                self.assertEqual(errors.read(),
                                 "tcmon: cannot write standard output: No space left on device\n")


class HungUpTerminal(unittest.TestCase):
    def test_a_terminal_that_hangs_up_with_sighup_ignored_ends_the_run(self):
        cases = [("adcview", f"{shlex.quote(ADCVIEW)} --board=sim", ADC_PROMPT),
                 ("adcview", f"{shlex.quote(ADCVIEW)} --board=sim --address=797", "Channel 0"),
                 ("tcmon", f"{shlex.quote(TCMON)} --board={SCENE_25C}", HEADING)]
        for name, command, shown in cases:
            with self.subTest(command=command):
                # As under nohup: the program starts with SIGHUP ignored.
                tmux = TmuxSession("trap '' HUP; " + command)
                try:
                    tmux.wait_until(lambda r: any(line.startswith(shown) for line in r),
                                    what="the program's screen")
                    pid = tmux.child_pid(name)
                finally:
                    tmux.close()  # the server goes, and the pane's terminal with it
                ended = wait_until_gone(pid, timeout_s=20)
                if not ended:
                    os.kill(pid, signal.SIGKILL)
                self.assertTrue(ended, f"{name} ran on after its terminal hung up")

    def test_a_run_with_a_log_goes_on_measuring_after_the_hangup_until_sigterm(self):
        folder = tempfile.mkdtemp(prefix="tcmon-e2e-log-")
        os.chmod(folder, 0o777)  # the run may go on as another user
        log = os.path.join(folder, "log.csv")
        tmux = TmuxSession(f"trap '' HUP; {shlex.quote(TCMON)} --board=sim --log={log}")
        try:
            tmux.wait_until(lambda r: r[0].startswith(HEADING), what="the screen")
            pid = tmux.child_pid("tcmon")
        finally:
            tmux.close()
        try:
            size_at_hangup = os.path.getsize(log) if os.path.exists(log) else 0
            deadline = time.monotonic() + 30
            while (not os.path.exists(log) or os.path.getsize(log) <= size_at_hangup) and \
                    time.monotonic() < deadline and not gone(pid):
                time.sleep(0.1)
            self.assertFalse(gone(pid), "the run ended with its terminal")
            self.assertGreater(os.path.getsize(log), size_at_hangup, "no pass logged after it")
            os.kill(pid, signal.SIGTERM)
            self.assertTrue(wait_until_gone(pid, timeout_s=20))
        finally:
            if not gone(pid):
                os.kill(pid, signal.SIGKILL)
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
