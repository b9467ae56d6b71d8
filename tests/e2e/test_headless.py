"""End-to-end tests of the headless run and the runs for scripts: no terminal, no TERM, no
controlling terminal; what goes to standard output (read back by Python's csv and json), the
notices on standard error (with the journal's priorities), the exit codes, and the signals."""

import csv
import io
import json
import os
import pwd
import re
import shlex
import signal
import subprocess
import tempfile
import time
import unittest

from program_texts import BOARD_NOTICE, LOG_HEADER, SCENE_25C, SCENE_NO_BOARD
from tmux_session import TmuxSession, binary, wait_for

TCMON = binary("tcmon")


def headless_environment(**extra):
    """The environment of a service: no TERM, no sudo ids."""
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("TERM", "SUDO_UID", "SUDO_GID", "JOURNAL_STREAM")}
    environment.update({"LANG": "C.UTF-8", "TZ": "UTC"}, **extra)
    return environment


def shared_folder():
    """A folder the run may write in, whoever it goes on as."""
    folder = tempfile.mkdtemp(prefix="tcmon-headless-")
    os.chmod(folder, 0o777)
    return folder


def run_to_the_end(*args, timeout_s=60, env=None, stderr=subprocess.PIPE):
    """A run with standard input at its end and no controlling terminal, to its end."""
    return subprocess.run([TCMON, *args], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=stderr, env=env or headless_environment(),
                          start_new_session=True, timeout=timeout_s)


def start(*args):
    """A headless run in the background, as a service manager starts it."""
    return subprocess.Popen([TCMON, *args], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, env=headless_environment(),
                            start_new_session=True)


def ended(process, timeout_s=20):
    """The exit status and standard error of a run that is ending."""
    _, error = process.communicate(timeout=timeout_s)
    return process.returncode, error


def lines_of(path):
    if not os.path.exists(path):
        return []
    with open(path, newline="") as file:
        return file.read().splitlines(keepends=True)


def signals_ignored(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("SigIgn:"):
                return int(line.split()[1], 16)
    return 0


class ForScripts(unittest.TestCase):
    def test_each_pass_on_standard_output_as_csv_and_as_json_lines(self):
        csv_run = run_to_the_end("--board=" + SCENE_25C, "--headless", "--output=csv", "--count=3")
        self.assertEqual(csv_run.returncode, 0, csv_run.stderr)
        self.assertEqual(csv_run.stderr, b"")
        rows = list(csv.reader(io.StringIO(csv_run.stdout.decode())))
        self.assertEqual(",".join(rows[0]), LOG_HEADER)
        self.assertEqual(len(rows), 4)
        for row in rows[1:]:
            self.assertEqual(len(row), 15)
            self.assertTrue(row[0].endswith("+00:00"), row[0])
            self.assertEqual(row[2:8], ["25.00"] * 6)

        json_run = run_to_the_end("--board=" + SCENE_25C, "--headless", "--output=json",
                                  "--count=3", "--type=J,1.6=T")
        self.assertEqual(json_run.returncode, 0, json_run.stderr)
        passes = [json.loads(line) for line in json_run.stdout.decode().splitlines()]
        self.assertEqual([p["pass"] for p in passes], [1, 2, 3])
        for p in passes:
            self.assertTrue(p["time"].endswith("+00:00"))
            self.assertEqual([m["module"] for m in p["modules"]], [0, 1])
            for module in p["modules"]:
                self.assertIsInstance(module["cold_junction_c"], float)
                self.assertEqual([tc["number"] for tc in module["thermocouples"]],
                                 [1, 2, 3, 4, 5, 6])
                for tc in module["thermocouples"]:
                    self.assertEqual(tc["status"], "ok")
                    self.assertEqual(tc["value"], 25.0)
            self.assertEqual(p["modules"][1]["thermocouples"][5]["type"], "T")
            self.assertEqual(p["modules"][0]["thermocouples"][0]["type"], "J")

    def test_a_board_that_does_not_answer_gives_nulls_one_notice_and_exit_3(self):
        result = run_to_the_end("--board=" + SCENE_NO_BOARD, "--headless", "--output=json",
                                "--count=2")
        self.assertEqual(result.returncode, 3)
        self.assertEqual(result.stderr.decode().splitlines(), ["tcmon: " + BOARD_NOTICE])
        passes = [json.loads(line) for line in result.stdout.decode().splitlines()]
        self.assertEqual(len(passes), 2, "all it measured is written")
        for module in passes[-1]["modules"]:
            self.assertIsNone(module["cold_junction_c"])
            self.assertEqual({(tc["value"], tc["status"]) for tc in module["thermocouples"]},
                             {(None, "failed")})

    def test_the_order_of_the_exit_codes(self):
        cases = [
            # A counted run without a screen, standard output redirected.
            ("board not answering", ["--board=" + SCENE_NO_BOARD, "--count=1"], 3,
             ["tcmon: " + BOARD_NOTICE]),
            ("and a record that failed",
             ["--board=" + SCENE_NO_BOARD, "--count=1", "--log=/dev/full"], 1,
             ["tcmon: " + BOARD_NOTICE, "tcmon: 1 row never reached the log (1 at the end)"]),
            ("a board that answers", ["--board=" + SCENE_25C, "--count=1"], 0, []),
            # Without options a one-pass redirected run stays as it was.
            ("no option", ["--board=" + SCENE_NO_BOARD], 0, []),
        ]
        # The writer thread may reach the row and say that it failed before the one pass ends,
        # or the end may come first: that notice may be there or not.
        writer_notice = "tcmon: Log file: write failed (No space left on device)"
        for name, arguments, code, lines in cases:
            with self.subTest(name):
                result = run_to_the_end(*arguments, env=headless_environment(TERM="dumb"))
                self.assertEqual(result.returncode, code)
                said = [line for line in result.stderr.decode().splitlines()
                        if line != writer_notice]
                self.assertEqual(said, lines)

    def test_a_counted_screen_run_ends_after_its_passes(self):
        for scene, code in ((SCENE_25C, 0), (SCENE_NO_BOARD, 3)):
            with self.subTest(scene):
                with TmuxSession(f"{shlex.quote(TCMON)} --board={scene} --count=2") as tmux:
                    self.assertEqual(tmux.wait_for_exit(timeout_s=30), code)

    def test_a_headless_run_with_nothing_to_write_or_a_screen_run_with_output_is_refused(self):
        cases = [(["--headless"], "tcmon: --headless needs something to write to: --log, "
                                  "--metrics or --output"),
                 (["--headless", "--count=3"], "tcmon: --headless needs something to write to: "
                                               "--log, --metrics or --output"),
                 (["--output=json"], "tcmon: --output needs --headless: the screen run shows "
                                     "its passes on the screen")]
        for arguments, line in cases:
            with self.subTest(arguments):
                result = run_to_the_end("--board=sim", *arguments)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr.decode().splitlines()[0], line)
                self.assertEqual(result.stdout, b"")


class Headless(unittest.TestCase):
    def setUp(self):
        self.folder = shared_folder()
        self.log = os.path.join(self.folder, "log.csv")

    def wait_for_rows(self, path, count, process):
        wait_for(lambda: len(lines_of(path)) >= count + 1 or process.poll() is not None,
                 f"{count} rows in {path}", timeout_s=30)
        self.assertIsNone(process.poll(), "the run ended")

    def test_sigterm_and_sigint_end_in_order_with_every_row_whole(self):
        for signal_number in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal_number.name):
                os.unlink(self.log) if os.path.exists(self.log) else None
                process = start("--board=" + SCENE_25C, "--headless", "--log=" + self.log)
                self.wait_for_rows(self.log, 2, process)
                process.send_signal(signal_number)
                self.assertEqual(ended(process), (-signal_number, b""))
                lines = lines_of(self.log)
                self.assertEqual(lines[0], LOG_HEADER + "\n")
                for line in lines[1:]:
                    self.assertTrue(line.endswith("\n"))
                    self.assertEqual(line.count(","), 14)

    def test_sighup_follows_the_renamed_log_and_ends_nothing(self):
        process = start("--board=" + SCENE_25C, "--headless", "--log=" + self.log)
        try:
            self.wait_for_rows(self.log, 2, process)
            os.rename(self.log, self.log + ".1")
            process.send_signal(signal.SIGHUP)
            wait_for(lambda: os.path.exists(self.log) or process.poll() is not None,
                     "the log made again at its path")
            self.wait_for_rows(self.log, 2, process)
            process.send_signal(signal.SIGHUP)  # the same file at the path: nothing changes
            rows_now = len(lines_of(self.log))
            self.wait_for_rows(self.log, rows_now, process)
        finally:
            process.terminate()
            self.assertEqual(ended(process), (-signal.SIGTERM, b""))
        rotated, live = lines_of(self.log + ".1"), lines_of(self.log)
        self.assertEqual(rotated[0], LOG_HEADER + "\n")
        self.assertEqual(live[0], LOG_HEADER + "\n")
        times = [line.split(",")[0] for line in rotated[1:] + live[1:]]
        self.assertEqual(times, sorted(set(times)), "each pass once, in order")

    def test_sighup_without_a_log_and_a_sighup_ignored_at_start(self):
        cases = [("no log", ["--output=csv"], None),
                 ("ignored", ["--log=" + self.log], lambda: signal.signal(signal.SIGHUP,
                                                                        signal.SIG_IGN))]
        for name, arguments, preexec in cases:
            with self.subTest(name):
                process = subprocess.Popen(
                    [TCMON, "--board=" + SCENE_25C, "--headless", *arguments],
                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                    env=headless_environment(), start_new_session=True, preexec_fn=preexec)
                try:
                    process.stdout.readline() if name == "no log" else \
                        self.wait_for_rows(self.log, 1, process)
                    if preexec:
                        self.assertTrue(signals_ignored(process.pid) & (1 << (signal.SIGHUP - 1)),
                                        "SIGHUP no longer ignored")
                    for _ in range(3):
                        process.send_signal(signal.SIGHUP)
                    time.sleep(0.5)
                    self.assertIsNone(process.poll(), "SIGHUP ended the run")
                finally:
                    process.terminate()
                    process.communicate(timeout=20)
                self.assertEqual(process.returncode, -signal.SIGTERM)

    def test_notices_carry_the_journals_priority_when_standard_error_is_the_journal(self):
        for journal in (False, True):
            with self.subTest(journal=journal):
                error_path = os.path.join(self.folder, f"stderr-{journal}")
                with open(error_path, "wb") as error_file:
                    info = os.fstat(error_file.fileno())
                    extra = {"JOURNAL_STREAM": f"{info.st_dev}:{info.st_ino}"} if journal else {}
                    # The board fails; the log is a full device: two warnings.
                    result = run_to_the_end("--board=" + SCENE_NO_BOARD, "--headless",
                                            "--log=/dev/full", "--count=2",
                                            env=headless_environment(**extra), stderr=error_file)
                with open(error_path) as error_file:
                    lines = error_file.read().splitlines()
                warning = "<4>" if journal else ""
                error = "<3>" if journal else ""
                self.assertEqual(lines[:2], [
                    warning + "tcmon: " + BOARD_NOTICE,
                    warning + "tcmon: Log file: write failed (No space left on device)",
                ])
                # How many were still waiting at the end depends on the writer's retries.
                self.assertRegex(lines[2], "^" + re.escape(error) +
                                 r"tcmon: 2 rows never reached the log \([12] at the end\)$")
                self.assertEqual(len(lines), 3)
                self.assertEqual(result.returncode, 1)

    def test_a_terminal_that_hangs_up_does_not_end_a_headless_run(self):
        tmux = TmuxSession(f"{shlex.quote(TCMON)} --board={SCENE_25C} --headless --log={self.log}",
                           env={"TERM": "dumb"})
        try:
            wait_for(lambda: len(lines_of(self.log)) >= 2, "a row")
            pid = tmux.child_pid("tcmon")
        finally:
            tmux.close()  # the server goes, and the pane's terminal with it: SIGHUP
        try:
            rows_at_hangup = len(lines_of(self.log))
            wait_for(lambda: len(lines_of(self.log)) > rows_at_hangup + 1, "rows after the hangup",
                     timeout_s=30)
            with open(f"/proc/{pid}/stat") as stat:
                self.assertNotIn(stat.read().rsplit(")", 1)[1].split()[0], ("Z", "X"))
        finally:
            os.kill(pid, signal.SIGTERM)
        wait_for(lambda: not os.path.exists(f"/proc/{pid}"), "the end after SIGTERM")


class RefusedAfterThePrivilegeDrop(unittest.TestCase):
    def test_a_log_the_run_user_may_not_write_names_that_user(self):
        folder = tempfile.mkdtemp(prefix="tcmon-refused-")
        os.chmod(folder, 0o555)  # nobody but root may write in it, and the run is not root
        user = "nobody" if os.geteuid() == 0 else pwd.getpwuid(os.getuid()).pw_name
        if os.geteuid() == 0:
            try:
                user = pwd.getpwnam("nobody").pw_name
            except KeyError:
                user = "65534"
        path = os.path.join(folder, "y.csv")
        result = run_to_the_end("--board=sim", "--headless", "--log=" + path)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode().splitlines(),
                         [f"tcmon: cannot open the log {path} as user {user}: Permission denied"])


if __name__ == "__main__":
    unittest.main()
