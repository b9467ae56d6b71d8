"""End-to-end tests of tcmon's alarm command: the set-up file's alarm_command run at an alarm's
begin and end as the run's user with the event in its environment, a file or command that
others may write refused, --test-alarm's exit statuses, and a screen run that shows the
command's output on row 25 without writing over the screen."""

import os
import shutil
import stat
import subprocess
import tempfile
import time
import unittest

from program_texts import SCENE_25C
from tmux_session import TmuxSession, binary, wait_for

TCMON = binary("tcmon")
PROBE = binary("alarm_command_probe")


def trusted_folder():
    """A folder only its owner may write, beside the built program (a folder in /tmp is
    writable by others, and the command's folders must not be); readable and searchable by
    all, so the run's user (nobody, when the tests run as root) reaches the command."""
    folder = tempfile.mkdtemp(prefix="alarm-command-", dir=os.path.dirname(TCMON))
    os.chmod(folder, 0o755)
    return folder


def report_folder():
    """Where the command, as the run's user, writes its reports."""
    folder = tempfile.mkdtemp(prefix="alarm-reports-")
    os.chmod(folder, 0o777)
    return folder


def read_report(path):
    """The probe's report as a list of lines, once it has written it whole."""
    wait_for(lambda: os.path.exists(path), f"the command's report {path}")
    with open(path) as f:
        return f.read().splitlines()


def shown(path):
    """A path as the program's messages show it: cut after 40 characters."""
    return path if len(path) <= 40 else path[:40] + "..."


def variables(report):
    return {line[4:].split("=", 1)[0]: line[4:].split("=", 1)[1]
            for line in report if line.startswith("env=TCMON_")}


class AlarmCommand(unittest.TestCase):
    def setUp(self):
        self.folder = trusted_folder()
        self.addCleanup(shutil.rmtree, self.folder)
        self.reports = report_folder()
        self.addCleanup(shutil.rmtree, self.reports)
        # The command's path has a space in it; no shell comes between.
        os.mkdir(os.path.join(self.folder, "lab tools"), 0o755)
        self.command = os.path.join(self.folder, "lab tools", "notify")
        shutil.copy(PROBE, self.command)
        os.chmod(self.command, 0o755)

    def write_setup(self, text, mode=0o644):
        path = os.path.join(self.folder, "tcmon.toml")
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, mode)
        return path

    def command_line(self, report, what="ok"):
        return f'alarm_command = ["{self.command}", "{report}", "{what}", "$(id) `id`; id"]\n'

    def run_tcmon(self, *args):
        return subprocess.run([TCMON, *args], stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, timeout=60)

    def test_an_alarms_begin_reaches_the_command_as_the_runs_user(self):
        # Each event writes its own report: the probe's first argument names it, so the
        # event's variable must pick the file. A small script of the lab's own does that.
        script = os.path.join(self.folder, "lab tools", "by-event")
        with open(script, "w") as f:
            f.write(f'#!/bin/sh\nexec "{self.command}" "{self.reports}/$TCMON_EVENT" "$@"\n')
        os.chmod(script, 0o755)
        report = os.path.join(self.reports, "begin")
        path = self.write_setup(
            f'headless = true\noutput = "csv"\ncount = 2\nname = "kiln"\nmetrics = '
            f'"{self.reports}/kiln.prom"\n'
            f'alarm_command = ["{script}", "ok", "$(touch {self.reports}/planted)"]\n'
            '[thermocouple."1.3"]\nname = "furnace zone 1"\nhigh_c = 24.0\n')
        result = self.run_tcmon(f"--board={SCENE_25C}", f"--config={path}")
        self.assertEqual(result.returncode, 0, result.stderr)
        begin = read_report(report)
        self.assertEqual(variables(begin), {
            "TCMON_EVENT": "begin", "TCMON_MONITOR": "kiln", "TCMON_THERMOCOUPLE": "1.3",
            "TCMON_NAME": "furnace zone 1", "TCMON_KIND": "high", "TCMON_SEVERITY": "warning",
            "TCMON_VALUE_C": "25.0", "TCMON_LIMIT_C": "24.0",
            "TCMON_TIME": variables(begin)["TCMON_TIME"]})
        self.assertRegex(variables(begin)["TCMON_TIME"],
                         r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}([+-]\d\d:\d\d|Z)$")
        self.assertIn(f"arg=$(touch {self.reports}/planted)", begin)
        self.assertFalse(os.path.exists(os.path.join(self.reports, "planted")))
        expected_uid = os.getuid() if os.getuid() != 0 else 65534
        self.assertIn(f"uid={expected_uid} {expected_uid}", begin)
        self.assertIn("CapEff:\t0000000000000000", begin)
        self.assertIn("CapAmb:\t0000000000000000", begin)
        self.assertIn("group_leader=1", begin)
        self.assertIn("fd=0 /dev/null", begin)
        self.assertFalse(any(line.startswith("env=NOTIFY_SOCKET") for line in begin))
        # The alarm is still active at the end of the run: no end event.
        self.assertFalse(os.path.exists(os.path.join(self.reports, "end")))

    def test_a_failing_command_is_one_line_and_the_run_goes_on(self):
        report = os.path.join(self.reports, "report")
        path = self.write_setup('headless = true\noutput = "csv"\ncount = 3\n'
                                + self.command_line(report, "fail")
                                + '[thermocouple."0.1"]\nhigh_c = 24.0\n')
        result = self.run_tcmon(f"--board={SCENE_25C}", f"--config={path}")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.count("\n"), 4, "the header and three passes")
        self.assertIn("tcmon: alarm command for TC 0.1 (begin) exited with status 3\n",
                      result.stderr)

    def test_a_file_or_command_others_may_write_is_refused_before_any_pass(self):
        report = os.path.join(self.reports, "report")
        text = ('headless = true\noutput = "csv"\ncount = 1\n' + self.command_line(report)
                + '[thermocouple."0.1"]\nhigh_c = 24.0\n')
        path = self.write_setup(text, mode=0o664)
        result = self.run_tcmon(f"--board={SCENE_25C}", f"--config={path}")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, f"tcmon: the configuration file {shown(path)} names an alarm "
                         "command, but it is writable by its group or by others\n")
        self.assertEqual(result.stdout, "")
        os.chmod(path, 0o644)
        result = self.run_tcmon(f"--config={path}", "--check")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(f'alarm_command = ["{self.command}", "{report}", "ok", "$(id) `id`; id"]\n'
                      "alarm_command_timeout_s = 30\n", result.stdout)
        self.assertRegex(result.stdout, r"\n# alarm_command: found, runnable by \S+, writable "
                         r"only by root or that user\n")
        os.chmod(os.path.dirname(self.command), 0o775)
        for args in ([f"--board={SCENE_25C}"], ["--check"], ["--test-alarm"]):
            result = self.run_tcmon(f"--config={path}", *args)
            self.assertEqual(result.returncode, 1, args)
            self.assertEqual(result.stderr, "tcmon: the alarm command's folder "
                             f"{shown(os.path.dirname(self.command))} is writable by its group or "
                             "by others\n")
        self.assertFalse(os.path.exists(report))

    def test_test_alarm_runs_the_command_once_and_exits_by_its_result(self):
        report = os.path.join(self.reports, "report")
        path = self.write_setup(self.command_line(report))
        result = self.run_tcmon(f"--config={path}", "--test-alarm")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout,
                         f"alarm command {shown(self.command)} ran and exited with status 0\n")
        self.assertEqual(variables(read_report(report))["TCMON_EVENT"], "test")
        # As the user the run goes on as, though no port was taken.
        expected_uid = os.getuid() if os.getuid() != 0 else 65534
        self.assertIn(f"uid={expected_uid} {expected_uid}", read_report(report))
        self.assertIn("CapEff:\t0000000000000000", read_report(report))
        self.assertIn("arg=$(id) `id`; id", read_report(report))

        os.remove(report)
        path = self.write_setup(self.command_line(report, "fail"))
        result = self.run_tcmon(f"--config={path}", "--test-alarm")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, "tcmon: alarm command (test) exited with status 3\n")

        path = self.write_setup(self.command_line(report, "hang") + "alarm_command_timeout_s = 1\n")
        result = self.run_tcmon(f"--config={path}", "--test-alarm")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, "tcmon: alarm command (test) killed after 1 s\n")

        for args in (["--test-alarm"], [f"--config={path}", "--test-alarm", "--check"],
                     [f"--config={path}", "--test-alarm=yes"]):
            result = self.run_tcmon(*args)
            self.assertEqual(result.returncode, 2, args)

        result = self.run_tcmon(f"--config={self.write_setup('count = 1')}", "--test-alarm")
        self.assertEqual(result.returncode, 1)
        self.assertIn("names no alarm_command to test", result.stderr)

    def test_a_screen_run_shows_the_commands_output_on_row_25_only(self):
        report = os.path.join(self.reports, "report")
        path = self.write_setup(self.command_line(report, "say")
                                + '[thermocouple."1.3"]\nhigh_c = 24.0\n')
        with TmuxSession(f"{TCMON} --board={SCENE_25C} --config={path}") as session:
            session.wait_until(lambda rows: rows[24].startswith("and"), what="the output")
            rows = session.rows()
            # The control sequence in its output is a blank on row 25; the table is intact.
            self.assertEqual(rows[24].rstrip(), "and [2Jits log")
            self.assertEqual(rows[4][:7], "TC #  3")
            session.send("q")
            self.assertEqual(session.wait_for_exit(), 0)

    def test_a_key_ends_the_run_within_seconds_of_a_hanging_command(self):
        report = os.path.join(self.reports, "report")
        path = self.write_setup(self.command_line(report, "hang")
                                + '[thermocouple."1.3"]\nhigh_c = 24.0\n')
        with TmuxSession(f"{TCMON} --board={SCENE_25C} --config={path}") as session:
            read_report(report)
            started = time.monotonic()
            session.send("q")
            self.assertEqual(session.wait_for_exit(timeout_s=20), 0)
            # The command's 5 s at the end, then SIGTERM; never its own 30 s.
            self.assertLess(time.monotonic() - started, 12)


if __name__ == "__main__":
    unittest.main()
