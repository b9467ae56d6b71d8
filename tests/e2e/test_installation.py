"""End-to-end tests of a lab's own installation: the modules read and their amplifiers, inputs
not in use, and a pass interval, on the simulated board; the log of another number of modules
moved aside; the watchdog told during a long wait; a storm of SIGHUPs that must not bring the
next pass forward."""

import csv
import io
import json
import os
import shlex
import signal
import subprocess
import tempfile
import time
import unittest

from program_texts import HEADING, SCENE_25C
from test_lab import parse_metrics
from test_headless import ended, headless_environment, lines_of, run_to_the_end, shared_folder
from test_service_notify import ManagerSocket
from tmux_session import TmuxSession, binary, wait_for

TCMON = binary("tcmon")
# Every module's cold junction at 25 C: each field shows 25.0.
SCENE_FOUR_25C = "sim:3=55032,19=55032,35=55032,51=55032"
FIELD_25C = "  25.0    "


def header_of(modules):
    cells = ["time"]
    for module in range(modules):
        cells.append(f"m{module}_cj_c")
        cells += [f"m{module}_tc{tc}_c" for tc in range(1, 7)]
    return ",".join(cells)


class Installation(unittest.TestCase):
    def setUp(self):
        self.folder = shared_folder()
        self.addCleanup(subprocess.run, ["rm", "-rf", self.folder], check=False)
        self.config = os.path.join(self.folder, "tcmon.toml")

    def write_config(self, text):
        with open(self.config, "w") as file:
            file.write(text)
        os.chmod(self.config, 0o644)

    def test_four_modules_fill_the_four_columns_of_the_screen(self):
        self.write_config("modules = 4\n")
        command = " ".join(shlex.quote(a) for a in
                           (TCMON, "--board=" + SCENE_FOUR_25C, "--config=" + self.config))
        expected = "TC #  1" + " " * 4 + (FIELD_25C + " " * 6) * 3 + FIELD_25C
        with TmuxSession(command) as tmux:
            rows = tmux.wait_until(lambda rows: rows[2].rstrip() == expected.rstrip(),
                                   what="four columns of 25.0")
            self.assertEqual(rows[0].rstrip(), HEADING)
            for row in range(2, 8):
                self.assertEqual(rows[row][11:].rstrip(),
                                 ((FIELD_25C + " " * 6) * 3 + FIELD_25C).rstrip(), rows[row])
            tmux.send("Escape")
            self.assertEqual(tmux.wait_for_exit(), 0)

    def test_every_output_carries_the_modules_read_and_blanks_an_input_not_in_use(self):
        self.write_config('modules = 3\n[module."2"]\namplifier_gain = 1.6\n'
                          '[thermocouple."2.4"]\nenabled = false\nhigh_c = 0\n')
        metrics = os.path.join(self.folder, "lab.prom")
        result = run_to_the_end("--board=" + SCENE_FOUR_25C, "--config=" + self.config,
                                "--headless", "--count=1", "--output=json",
                                "--metrics=" + metrics)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        line = json.loads(result.stdout)
        self.assertEqual([m["module"] for m in line["modules"]], [0, 1, 2])
        unused = line["modules"][2]["thermocouples"][3]
        self.assertEqual(unused, {"number": 4, "name": None, "type": "K", "status": "disabled",
                                  "alarm": None})
        self.assertEqual(line["modules"][2]["thermocouples"][0]["value"], 25.0)

        csv_run = run_to_the_end("--board=" + SCENE_FOUR_25C, "--config=" + self.config,
                                 "--headless", "--count=1", "--output=csv")
        rows = list(csv.reader(io.StringIO(csv_run.stdout.decode())))
        self.assertEqual(rows[0], header_of(3).split(","))
        self.assertEqual(len(rows[1]), 1 + 3 * 7)
        self.assertEqual(rows[1][1 + 2 * 7 + 4], "", "the unused input's cell is empty")
        self.assertEqual(rows[1][1 + 2 * 7 + 3], "25.00")

        samples = parse_metrics(metrics)
        if samples is None:
            self.skipTest("Debian's python3-prometheus-client is missing: metrics not parsed")
        samples = [(name, labels, value) for name, labels, value in samples]
        modules = {labels["module"] for name, labels, _ in samples
                   if name == "tcmon_temperature_celsius"}
        self.assertEqual(modules, {"0", "1", "2"})
        for name in ("tcmon_temperature_celsius", "tcmon_reading_ok", "tcmon_alarm"):
            self.assertFalse([s for s in samples if s[0] == name and s[1].get("module") == "2"
                              and s[1].get("tc") == "4"], name)
        self.assertIn(("tcmon_interval_seconds", {"monitor": "lab"}, 0.0), samples)

    def test_a_log_of_another_number_of_modules_is_moved_aside_with_its_history(self):
        log = os.path.join(self.folder, "lab.csv")
        first = run_to_the_end("--board=" + SCENE_25C, "--log=" + log, "--count=1")
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertTrue(os.path.exists(log + ".setup"))
        old_log, old_history = lines_of(log), lines_of(log + ".setup")

        self.write_config("modules = 3\n")
        second = run_to_the_end("--board=" + SCENE_FOUR_25C, "--log=" + log, "--count=1",
                                "--config=" + self.config)
        self.assertEqual(second.returncode, 0, second.stderr)
        moved = sorted(n for n in os.listdir(self.folder)
                       if n.startswith("lab.") and n.endswith(".csv") and n != "lab.csv")
        self.assertEqual(len(moved), 1, os.listdir(self.folder))
        self.assertRegex(moved[0], r"^lab\.\d{8}T\d{6}\.csv$")
        aside = os.path.join(self.folder, moved[0])
        self.assertEqual(lines_of(aside), old_log)
        self.assertEqual(lines_of(aside + ".setup"), old_history)
        # One line (the paths in it cut short as every shown path is).
        notice = second.stderr.decode()
        self.assertEqual(notice.count("\n"), 1, notice)
        self.assertRegex(notice, r"^tcmon: the log .*lab\.csv was of another number of modules: "
                                 r"moved to .*, a new log started\n$")
        new_log = lines_of(log)
        self.assertEqual(new_log[0], header_of(3) + "\n")
        self.assertEqual(len(new_log), 2)
        self.assertIn("modules = 3\n", lines_of(log + ".setup"))

        # A foreign first line is still refused, and the file left as it is.
        with open(log, "w") as file:
            file.write("time,temperature\n")
        refused = run_to_the_end("--board=" + SCENE_25C, "--log=" + log, "--count=1")
        self.assertEqual(refused.returncode, 1)
        self.assertIn(b"has another first line than the header of this log", refused.stderr)
        self.assertEqual(lines_of(log), ["time,temperature\n"])

    def test_passes_start_an_interval_apart(self):
        result = run_to_the_end("--board=" + SCENE_25C, "--headless", "--count=3",
                                "--output=json", "--interval=2")
        self.assertEqual(result.returncode, 0, result.stderr)
        ends = [json.loads(line)["time"] for line in result.stdout.splitlines()]
        seconds = [time.mktime(time.strptime(t[:19], "%Y-%m-%dT%H:%M:%S")) + float(t[19:23])
                   for t in ends]
        gaps = [later - earlier for earlier, later in zip(seconds, seconds[1:])]
        # Each pass starts 2 s after the one before, so their ends lie about 2 s apart too.
        for gap in gaps:
            self.assertGreater(gap, 1.8, ends)
            self.assertLess(gap, 2.6, ends)

    def test_a_storm_of_sighups_during_a_long_interval_brings_no_pass_forward(self):
        log = os.path.join(self.folder, "lab.csv")
        process = subprocess.Popen(
            [TCMON, "--board=" + SCENE_25C, "--headless", "--log=" + log, "--interval=300"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            env=headless_environment(), start_new_session=True)
        try:
            wait_for(lambda: len(lines_of(log)) >= 2 or process.poll() is not None,
                     "the first row", timeout_s=30)
            # Longer than a pass takes: were the wait cut short, a second row would come.
            storm_end = time.monotonic() + 3.0
            while time.monotonic() < storm_end:
                process.send_signal(signal.SIGHUP)
                time.sleep(0.002)
            self.assertIsNone(process.poll(), "SIGHUP ended the run")
        finally:
            process.terminate()
        self.assertEqual(ended(process), (-signal.SIGTERM, b""))
        self.assertEqual(len(lines_of(log)), 2, lines_of(log))

    def test_the_watchdog_is_told_during_a_long_wait(self):
        manager = ManagerSocket(abstract=True)
        self.addCleanup(manager.close)
        env = dict(headless_environment(), NOTIFY_SOCKET=manager.name, WATCHDOG_USEC="3000000")
        process = subprocess.Popen(
            [TCMON, "--board=" + SCENE_25C, "--headless", "--output=csv", "--interval=300"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            env=env, start_new_session=True)
        try:
            # One pass, then the wait: a sign of life each second, and no second pass.
            messages = manager.receive_until(
                lambda got: sum(m == "WATCHDOG=1" for m in got) >= 5, timeout_s=30)
        finally:
            process.terminate()
        self.assertEqual(ended(process), (-signal.SIGTERM, b""))
        self.assertEqual(messages[:3], ["READY=1", "STATUS=pass 1: 12 of 12 readings",
                                        "WATCHDOG=1"])
        self.assertEqual(sum(m.startswith("STATUS=") for m in messages), 1, messages)


if __name__ == "__main__":
    unittest.main()
