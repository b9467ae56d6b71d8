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

    def test_a_key_ends_a_screen_run_during_its_wait(self):
        command = " ".join(shlex.quote(a) for a in
                           (TCMON, "--board=" + SCENE_25C, "--interval=300"))
        with TmuxSession(command) as tmux:
            tmux.wait_until(lambda rows: rows[2][11:21] == FIELD_25C, what="the first pass")
            tmux.send("Escape")
            # Within the wait of five minutes, which a key ends at once.
            self.assertEqual(tmux.wait_for_exit(timeout_s=10), 0)

    def test_a_storm_of_sighups_during_a_long_interval_brings_no_pass_forward(self):
        log = os.path.join(self.folder, "lab.csv")
        self.write_config('[thermocouple."0.2"]\nname = "bath"\n')  # each SIGHUP reads it
        process = subprocess.Popen(
            [TCMON, "--board=" + SCENE_25C, "--headless", "--log=" + log, "--interval=300",
             "--config=" + self.config],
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
        status, error = ended(process)
        self.assertEqual(status, -signal.SIGTERM)
        self.assertTrue(error.startswith(b"tcmon: set-up read again from "), error)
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


class Reload(unittest.TestCase):
    """SIGHUP in a headless run with a set-up file: the file read again, its valid changes in
    use from the next pass, the rest said and kept."""

    def setUp(self):
        self.folder = shared_folder()
        self.addCleanup(subprocess.run, ["rm", "-rf", self.folder], check=False)
        self.config = os.path.join(self.folder, "tcmon.toml")
        self.log = os.path.join(self.folder, "lab.csv")
        self.metrics = os.path.join(self.folder, "lab.prom")

    def write_config(self, text):
        # Replaced whole, as an editor saves: a reload never reads half a file.
        path = self.config + ".new"
        with open(path, "w") as file:
            file.write(text)
        os.chmod(path, 0o644)
        os.rename(path, self.config)

    def start(self, *extra):
        process = subprocess.Popen(
            [TCMON, "--board=" + SCENE_25C, "--headless", "--config=" + self.config,
             "--output=json", "--log=" + self.log, "--metrics=" + self.metrics, *extra],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            env=headless_environment(), start_new_session=True)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        return process

    def next_pass(self, process):
        line = process.stdout.readline()
        self.assertTrue(line, "the run ended")
        return json.loads(line)

    def error_line(self, process):
        return process.stderr.readline().decode()

    @staticmethod
    def first_tc(line):
        return line["modules"][0]["thermocouples"][0]

    def test_a_changed_limit_is_in_use_from_the_next_pass_and_a_bad_file_changes_nothing(self):
        self.write_config('[thermocouple."0.1"]\nname = "oven"\nhigh_c = 1000\n')
        # A long interval: the signal comes in the wait, which goes on to its deadline.
        process = self.start("--interval=4")
        first = self.next_pass(process)
        self.assertEqual(self.first_tc(first)["alarm"], None)
        self.write_config('[thermocouple."0.1"]\nname = "oven 2"\nhigh_c = 10\n')
        process.send_signal(signal.SIGHUP)
        self.assertEqual(self.error_line(process),
                         f"tcmon: set-up read again from {self.config}: in use from the next "
                         "pass\n")
        second = self.next_pass(process)
        self.assertEqual(second["pass"], 2)
        self.assertEqual(self.first_tc(second)["alarm"], "high")
        self.assertEqual(self.first_tc(second)["name"], "oven 2")
        self.assertEqual(self.error_line(process), "tcmon: TC 0.1 oven 2: 25.0 above 10.0\n")

        # A file with a syntax error: refused where it is wrong, the set-up in use kept whole.
        # Against the second pass's metrics, which the writer may not have written yet.
        def metrics_text():
            with open(self.metrics) as file:
                return file.read()
        second_pass = f'tcmon_passes_total{{monitor="lab"}} {second["pass"]}\n'
        wait_for(lambda: second_pass in metrics_text(), "the second pass's metrics")
        metrics_before = metrics_text()
        self.write_config('[thermocouple."0.1"\nhigh_c = 2000\n')
        process.send_signal(signal.SIGHUP)
        self.assertEqual(self.error_line(process),
                         f"tcmon: set-up refused, the one in use kept: {self.config}:1:20: "
                         "syntax error in table header: expected ']', saw '\\n'\n")
        third = self.next_pass(process)
        self.assertEqual(self.first_tc(third)["alarm"], "high", "the alarm carries on")
        self.assertEqual(self.first_tc(third)["name"], "oven 2")
        wait_for(lambda: len(lines_of(self.log)) >= 1 + third["pass"], "the third row")
        with open(self.metrics) as file:
            metrics_after = file.read()
        self.assertIn('name="oven 2"', metrics_after)
        self.assertEqual(metrics_after.replace("1.0\n", "").count("\n"),
                         metrics_before.replace("1.0\n", "").count("\n"))
        process.terminate()
        self.assertEqual(ended(process)[0], -signal.SIGTERM)

        # The history: the start's set-up, then the one taken, each before the row it governs.
        history = "".join(lines_of(self.log + ".setup"))
        self.assertEqual(history.count("[[setup]]"), 2, history)
        self.assertIn('name = "oven", type = "K", offset_c = 0.0, gain = 1.0, high_c = 1000.0',
                      history)
        self.assertIn('name = "oven 2", type = "K", offset_c = 0.0, gain = 1.0, high_c = 10.0',
                      history)
        times = [line.split('"')[1] for line in history.splitlines() if line.startswith("from")]
        rows = [row.split(",")[0] for row in lines_of(self.log)[1:]]
        self.assertEqual(times, [rows[0], rows[1]])

    def test_a_changed_module_count_is_not_taken_and_said(self):
        self.write_config('[thermocouple."0.2"]\nname = "bath"\n')
        process = self.start()
        self.next_pass(process)
        self.write_config('modules = 3\ncount = 9\n[thermocouple."0.2"]\nname = "kiln"\n')
        process.send_signal(signal.SIGHUP)
        self.assertEqual(self.error_line(process),
                         f"tcmon: set-up read again from {self.config}: in use from the next "
                         "pass\n")
        self.assertEqual(self.error_line(process),
                         "tcmon: modules, count not taken: they need a restart\n")
        # The pass under way when the signal came may still be the old set-up's.
        line = self.next_pass(process)
        if line["modules"][0]["thermocouples"][1]["name"] == "bath":
            line = self.next_pass(process)
        self.assertEqual(line["modules"][0]["thermocouples"][1]["name"], "kiln")
        self.assertEqual(len(line["modules"]), 2)
        process.terminate()
        self.assertEqual(ended(process)[0], -signal.SIGTERM)

    def test_the_service_manager_hears_of_the_reload(self):
        manager = ManagerSocket(abstract=True)
        self.addCleanup(manager.close)
        self.write_config('[thermocouple."0.2"]\nname = "bath"\n')
        process = subprocess.Popen(
            [TCMON, "--board=" + SCENE_25C, "--headless", "--config=" + self.config,
             "--output=csv", "--interval=300"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            env=dict(headless_environment(), NOTIFY_SOCKET=manager.name),
            start_new_session=True)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        manager.receive_until(lambda got: any(m.startswith("STATUS=pass 1") for m in got))
        before_us = time.clock_gettime_ns(time.CLOCK_MONOTONIC) // 1000
        self.write_config('modules = 1\n[thermocouple."0.2"]\nname = "bath"\n')
        process.send_signal(signal.SIGHUP)
        messages = manager.receive_until(lambda got: any(m.startswith("READY=1") for m in got))
        process.terminate()
        self.assertEqual(ended(process)[0], -signal.SIGTERM)
        reloading, ready = messages[-2:]
        name, _, usec = reloading.partition("\nMONOTONIC_USEC=")
        self.assertEqual(name, "RELOADING=1")
        self.assertGreaterEqual(int(usec), before_us)
        self.assertEqual(ready, "READY=1\nSTATUS=set-up read again from " + self.config +
                         ": unchanged; modules need a restart")

    def test_a_storm_of_sighups_during_passes_ends_nothing_and_loses_no_row(self):
        self.write_config('[thermocouple."0.2"]\nname = "bath"\n')
        process = self.start()
        self.next_pass(process)
        storm_end = time.monotonic() + 3.0
        while time.monotonic() < storm_end:
            process.send_signal(signal.SIGHUP)
            time.sleep(0.002)
        passes = [self.next_pass(process)["pass"] for _ in range(2)]
        process.terminate()
        self.assertEqual(ended(process)[0], -signal.SIGTERM)
        log = lines_of(self.log)
        self.assertEqual(log[0], header_of(2) + "\n")
        self.assertGreaterEqual(len(log) - 1, passes[-1])
        for row in log[1:]:
            self.assertEqual(row.count(","), 14, row)
        self.assertEqual(passes, [passes[0], passes[0] + 1])


if __name__ == "__main__":
    unittest.main()
