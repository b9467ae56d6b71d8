"""End-to-end tests of tcmon's set-up file: --check, the refusals, a service-like headless run
from a file with names, corrections and limits (its JSON lines, log, set-up history, metrics and
alarm lines), and a screen run showing an alarm on row 25 with one bell."""

import csv
import json
import os
import shutil
import subprocess
import tempfile
import time
import tomllib
import unittest

from program_texts import SCENE_25C
from tmux_session import TmuxSession, binary, installed, wait_for

TCMON = binary("tcmon")
SYSTEM_PYTHON = "/usr/bin/python3"
PROMTOOL = shutil.which("promtool") or "/usr/bin/promtool"
# The example the package ships as /etc/tcmon/tcmon.toml.
EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging",
                       "tcmon.toml")
MONITOR_KEYS = ["headless", "log", "conversion", "metrics", "name", "metrics_interval_s", "output",
                "count"]
THERMOCOUPLE_KEYS = ["name", "type", "gain", "offset_c", "high_c", "deadband_c", "delay_s",
                     "severity"]

# On SCENE_25C every thermocouple reads 25.0017 C in the tables: the cold junction's 22264
# counts are 3397.22 mV, 298.0017 K. Worked apart from the code: thermocouple 1.3 corrected by
# 0.9 x 25.0017 + 10 = 32.5015; thermocouple 0.1 by 25.0017 - 0.4 = 24.6017; 1.002 x 25.0017
# - 0.4 = 24.6517.
LAB_SETUP = """\
# A lab's furnace and bath
conversion = "table"
log = "{folder}/lab.csv"
metrics = "{folder}/lab-1.prom"
name = "lab-1"
headless = true
output = "csv"
count = 2

[thermocouple."1.3"]
name = "furnace zone 1"
type = "K"
gain = 0.9
offset_c = 10
high_c = 30.0

[thermocouple."0.1"]
name = "bath"
offset_c = {bath_offset_c}

[thermocouple."0.2"]
low_c = 25.5
deadband_c = 2

[thermocouple."0.3"]
low_c = 25.0
high_c = 100
"""


def open_folder():
    """A folder the run's user (nobody, when the tests run as root) can work in."""
    folder = tempfile.mkdtemp(prefix="tcmon-setup-")
    os.chmod(folder, 0o777)
    return folder


def write_setup(folder, text, name="tcmon.toml", mode=0o644):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, mode)
    return path


def run_tcmon(*args, timeout=30):
    return subprocess.run([TCMON, *args], stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, timeout=timeout)


class Check(unittest.TestCase):
    def setUp(self):
        self.folder = open_folder()
        self.addCleanup(shutil.rmtree, self.folder)

    def test_check_prints_the_merged_setup_and_touches_no_record_file(self):
        path = write_setup(self.folder, LAB_SETUP.format(folder=self.folder, bath_offset_c=-0.4)
                           + '[thermocouple."1.4"]\ntype = "T"\nhigh_c = 80\ndelay_s = 45\n'
                           'severity = "critical"\n')
        # The command line over the file: its conversion, and --type item by item.
        result = run_tcmon(f"--config={path}", "--check", "--conversion=its90", "--type=1.3=J")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        checked = tomllib.loads(result.stdout)
        self.assertEqual(checked["conversion"], "its90")
        self.assertEqual(checked["log"], f"{self.folder}/lab.csv")
        self.assertEqual(checked["name"], "lab-1")
        self.assertEqual((checked["headless"], checked["output"], checked["count"]),
                         (True, "csv", 2))
        tcs = checked["thermocouple"]
        self.assertEqual(sorted(tcs), [f"{m}.{n}" for m in (0, 1) for n in range(1, 7)])
        self.assertEqual(tcs["1.3"], {"name": "furnace zone 1", "type": "J", "offset_c": 10.0,
                                      "gain": 0.9, "high_c": 30.0, "deadband_c": 1.0,
                                      "delay_s": 0.0, "severity": "warning"})
        self.assertEqual((tcs["1.4"]["type"], tcs["1.4"]["delay_s"], tcs["1.4"]["severity"]),
                         ("T", 45.0, "critical"))
        self.assertEqual(tcs["0.2"], {"type": "K", "offset_c": 0.0, "gain": 1.0, "low_c": 25.5,
                                      "deadband_c": 2.0, "delay_s": 0.0, "severity": "warning"})
        self.assertEqual(tcs["1.6"], {"type": "K", "offset_c": 0.0, "gain": 1.0,
                                      "deadband_c": 1.0, "delay_s": 0.0, "severity": "warning"})
        # No port was asked for (the default board is the real ports) and no file made.
        self.assertEqual(sorted(os.listdir(self.folder)), ["tcmon.toml"])

    def test_each_refusal_is_one_line_naming_the_file_and_exit_1(self):
        cases = [
            ("\nconversion = \n",
             "{path}:2:14: syntax error in key-value pair: expected value, saw '\\n'"),
            ('[thermocouple."1.3"]\ngian = 1.0\n',
             '{path}:2:1: unknown key "gian" in [thermocouple."1.3"]'),
            ('[thermocouple."1.3"]\ngain = 1.2\n',
             '{path}:2:8: gain in [thermocouple."1.3"] must be from 0.9 to 1.1, not 1.2'),
            ('log = "lab.csv"\n',
             '{path}:1:7: log must be an absolute path, not "lab.csv"'),
            ('[thermocouple."0.1"]\n[thermocouple."0.1"]\n',
             "{path}:2:1: thermocouple 0.1 given twice"),
            ('[thermocouple."0.1"]\nname = "oven\\u001b]0;x\\u0007"\n',
             '{path}:2:8: name in [thermocouple."0.1"] must be 1 to 40 printable ASCII '
             'characters, not "oven\\x1b]0;x\\x07"'),
            ("headless = true\n",
             "{path}: headless needs something to write to: log, metrics or output"),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                path = write_setup(self.folder, text)
                for extra in (["--check"], [f"--board={SCENE_25C}"]):
                    result = run_tcmon(f"--config={path}", *extra)
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertEqual(result.stderr, "tcmon: " + expected.format(path=path) + "\n")
                    self.assertEqual(result.stdout, "")
                    self.assertEqual(os.listdir(self.folder), ["tcmon.toml"])

    def test_a_file_missing_or_unreadable_as_the_runs_user_is_refused(self):
        missing = os.path.join(self.folder, "none.toml")
        result = run_tcmon(f"--config={missing}", f"--board={SCENE_25C}")
        self.assertEqual((result.returncode, result.stdout), (1, ""))
        self.assertEqual(result.stderr, f"tcmon: cannot read the configuration file {missing}: "
                                        "No such file or directory\n")
        if os.getuid() == 0 and "SUDO_UID" not in os.environ:
            # root goes on as nobody, who cannot read a file only root may.
            private = write_setup(self.folder, "", name="private.toml", mode=0o600)
            for extra in (["--check"], [f"--board={SCENE_25C}"]):
                result = run_tcmon(f"--config={private}", *extra)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, "tcmon: cannot read the configuration file "
                                                f"{private} as user nobody: Permission denied\n")

    def test_the_command_line_alone_still_exits_2_before_any_file(self):
        for args, reason in [(["--config="], "--config needs a file name: --config=FILE"),
                             (["--config"], "--config needs a value: --config=FILE"),
                             (["--check=yes"], "--check takes no value")]:
            with self.subTest(args=args):
                result = run_tcmon(*args)
                self.assertEqual(result.returncode, 2)
                self.assertTrue(result.stderr.startswith(f"tcmon: {reason}\n"), result.stderr)


class ExampleFile(unittest.TestCase):
    def test_the_shipped_example_checks_and_every_commented_key_is_valid(self):
        folder = open_folder()
        self.addCleanup(shutil.rmtree, folder)
        with open(EXAMPLE) as f:
            example = f.read()
        shipped = write_setup(folder, example)
        result = run_tcmon(f"--config={shipped}", "--check")
        self.assertEqual(result.returncode, 0, result.stderr)
        checked = tomllib.loads(result.stdout)
        self.assertEqual((checked["headless"], checked["log"]),
                         (True, "/var/lib/tcmon/tcmon.csv"))
        # With every commented key taken in, the file still checks: each one shown is valid.
        uncommented = "\n".join(
            line[1:] if line.startswith("#") and (" = " in line or line.startswith("#[")) else line
            for line in example.splitlines())
        for key in MONITOR_KEYS:
            self.assertIn(f"\n{key} = ", uncommented)
        self.assertIn('\n[thermocouple."1.3"]\n', uncommented)
        for key in THERMOCOUPLE_KEYS:
            self.assertIn(f"\n{key} = ", uncommented.split('\n[thermocouple."1.3"]')[1])
        for key in THERMOCOUPLE_KEYS + ["low_c"]:
            self.assertIn(f"#   {key} ", example)
        every = write_setup(folder, uncommented, name="every.toml")
        result = run_tcmon(f"--config={every}", "--check")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(tomllib.loads(result.stdout)["thermocouple"]["1.3"]["gain"], 1.002)


class ServiceLikeRun(unittest.TestCase):
    """A headless run as the service starts it: everything from the file."""

    def setUp(self):
        self.folder = open_folder()
        self.addCleanup(shutil.rmtree, self.folder)
        self.log = os.path.join(self.folder, "lab.csv")
        self.history = self.log + ".setup"
        self.metrics = os.path.join(self.folder, "lab-1.prom")

    def run_from_file(self, bath_offset_c, *args):
        path = write_setup(self.folder, LAB_SETUP.format(folder=self.folder,
                                                         bath_offset_c=bath_offset_c))
        return run_tcmon(f"--board={SCENE_25C}", f"--config={path}", *args)

    def log_rows(self):
        with open(self.log, newline="") as f:
            return list(csv.DictReader(f))

    def test_names_corrections_and_limits_reach_every_output(self):
        # The command line's --output and --count win over the file's.
        result = self.run_from_file(-0.4, "--output=json", "--count=3")
        self.assertEqual(result.returncode, 0, result.stderr)

        # The alarms, each said once as it begins, by name where there is one.
        self.assertEqual(result.stderr.splitlines(), [
            "tcmon: TC 0.2: 25.0 below 25.5",
            "tcmon: TC 1.3 furnace zone 1: 32.5 above 30.0",
        ])

        lines = [json.loads(line) for line in result.stdout.splitlines()]
        self.assertEqual(len(lines), 3)
        for line in lines:
            tcs = {(m["module"], t["number"]): t for m in line["modules"]
                   for t in m["thermocouples"]}
            self.assertEqual(tcs[(1, 3)], {"number": 3, "name": "furnace zone 1", "type": "K",
                                           "value": 32.5, "status": "ok", "alarm": "high"})
            self.assertEqual(tcs[(0, 1)]["name"], "bath")
            self.assertEqual(tcs[(0, 1)]["value"], 24.6)
            self.assertEqual(tcs[(0, 1)]["alarm"], None)
            self.assertEqual(tcs[(0, 2)]["alarm"], "low")
            self.assertEqual(tcs[(0, 3)]["alarm"], None, "25.0017 is not below 25.0")
            self.assertEqual(tcs[(0, 4)], {"number": 4, "name": None, "type": "K", "value": 25.0,
                                           "status": "ok", "alarm": None})
            self.assertEqual(line["modules"][0]["cold_junction_c"], 25.0)

        # The log: its columns as ever, the corrected values in them.
        rows = self.log_rows()
        self.assertEqual(len(rows), 3)
        self.assertEqual([r["time"] for r in rows], [line["time"] for line in lines])
        for row in rows:
            self.assertEqual((row["m1_tc3_c"], row["m0_tc1_c"], row["m0_tc2_c"], row["m0_cj_c"]),
                             ("32.50", "24.60", "25.00", "25.00"))

        # The set-up history beside it: one entry, from the first row's time.
        with open(self.history, "rb") as f:
            history = tomllib.load(f)
        self.assertEqual(len(history["setup"]), 1)
        entry = history["setup"][0]
        self.assertEqual(entry["from"], rows[0]["time"])
        self.assertEqual(entry["conversion"], "table")
        self.assertEqual(entry["thermocouple"]["1.3"],
                         {"name": "furnace zone 1", "type": "K", "offset_c": 10.0, "gain": 0.9,
                          "high_c": 30.0, "deadband_c": 1.0})
        self.assertEqual(entry["thermocouple"]["0.1"]["offset_c"], -0.4)

        self.check_metrics()

    def check_metrics(self):
        with open(self.metrics) as f:
            text = f.read()
        script = (
            "import json, sys\n"
            "from prometheus_client.parser import text_string_to_metric_families\n"
            "out = {}\n"
            "for family in text_string_to_metric_families(sys.stdin.read()):\n"
            "    out[family.name] = [[s.labels, s.value] for s in family.samples]\n"
            "print(json.dumps(out))\n")
        if not os.path.exists(SYSTEM_PYTHON):
            self.skipTest("no /usr/bin/python3")
        parsed = subprocess.run([SYSTEM_PYTHON, "-c", script], input=text, capture_output=True,
                                text=True, timeout=30)
        if "No module named 'prometheus_client'" in parsed.stderr:
            if os.environ.get("CI") == "true":
                self.fail("python3-prometheus-client is missing")
            self.skipTest("python3-prometheus-client is missing")
        self.assertEqual(parsed.returncode, 0, parsed.stderr)
        families = json.loads(parsed.stdout)
        info = {(s["module"], s["tc"]): s for s, _ in families["tcmon_thermocouple_info"]}
        self.assertEqual(info[("1", "3")]["name"], "furnace zone 1")
        self.assertEqual(info[("0", "1")]["name"], "bath")
        self.assertNotIn("name", info[("1", "1")])
        # The name is on the info series alone.
        for labels, _ in families["tcmon_temperature_celsius"]:
            self.assertEqual(sorted(labels), ["module", "monitor", "tc"])
        temperatures = {(s["module"], s["tc"]): v for s, v in families["tcmon_temperature_celsius"]}
        self.assertEqual(temperatures[("1", "3")], 32.5)
        limits = {(s["module"], s["tc"], s["bound"]): v for s, v in families["tcmon_limit_celsius"]}
        self.assertEqual(limits, {("1", "3", "high"): 30.0, ("0", "2", "low"): 25.5,
                                  ("0", "3", "low"): 25.0, ("0", "3", "high"): 100.0})
        alarms = {(s["module"], s["tc"]): v for s, v in families["tcmon_alarm"]}
        self.assertEqual(alarms, {("1", "3"): 1, ("0", "2"): 1, ("0", "3"): 0})
        self.assertTrue(all(s["monitor"] == "lab-1" for s, _ in families["tcmon_alarm"]))
        # Each alarm's kind, one series per kind; its start while in force; its severity on the
        # info series of a thermocouple with a limit.
        kinds = {(s["module"], s["tc"], s["kind"]): v for s, v in families["tcmon_alarm_kind"]}
        self.assertEqual(kinds, {(m, t, k): float(k == wanted)
                                 for m, t, wanted in (("1", "3", "high"), ("0", "2", "low"),
                                                      ("0", "3", None))
                                 for k in ("high", "low", "no_reading")})
        since = {(s["module"], s["tc"]): v
                 for s, v in families["tcmon_alarm_since_timestamp_seconds"]}
        self.assertEqual(sorted(since), [("0", "2"), ("1", "3")])
        self.assertLess(abs(since[("1", "3")] - time.time()), 120)
        self.assertEqual(info[("1", "3")]["severity"], "warning")
        self.assertNotIn("severity", info[("1", "1")])

        promtool = installed(PROMTOOL, "prometheus")
        check = subprocess.run([promtool, "check", "metrics"], input=text, capture_output=True,
                               text=True, timeout=30)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        self.assertEqual(check.stdout + check.stderr, "")

    def test_a_calibration_change_adds_one_history_entry(self):
        for offset_c in (-0.4, -0.4, -0.3, -0.3):
            result = self.run_from_file(offset_c)
            self.assertEqual(result.returncode, 0, result.stderr)
            # output = "csv" from the file: the log's header, then its rows.
            self.assertEqual(len(result.stdout.splitlines()), 3)
        rows = self.log_rows()
        self.assertEqual(len(rows), 8)
        self.assertEqual([r["m0_tc1_c"] for r in rows], ["24.60"] * 4 + ["24.70"] * 4)
        with open(self.history, "rb") as f:
            entries = tomllib.load(f)["setup"]
        # A run with the set-up of the last entry adds none; the calibration adds one, from the
        # time of its first row.
        self.assertEqual([e["from"] for e in entries], [rows[0]["time"], rows[4]["time"]])
        self.assertEqual([e["thermocouple"]["0.1"]["offset_c"] for e in entries], [-0.4, -0.3])

    def test_a_board_that_never_answers_is_an_alarm_of_no_reading_where_a_limit_is_set(self):
        path = write_setup(self.folder, LAB_SETUP.format(folder=self.folder, bath_offset_c=0))
        result = run_tcmon("--board=sim:busy=stuck", f"--config={path}", "--output=json",
                           "--count=2")
        self.assertEqual(result.returncode, 3, result.stderr)
        # Each thermocouple with a limit, once, by name where it has one; the board's notice.
        self.assertEqual([line for line in result.stderr.splitlines() if "TC " in line], [
            "tcmon: TC 0.2: no reading",
            "tcmon: TC 0.3: no reading",
            "tcmon: TC 1.3 furnace zone 1: no reading",
        ])
        for line in result.stdout.splitlines():
            tcs = {(m["module"], t["number"]): t for m in json.loads(line)["modules"]
                   for t in m["thermocouples"]}
            self.assertEqual({k: t["alarm"] for k, t in tcs.items() if t["alarm"]},
                             {(0, 2): "no_reading", (0, 3): "no_reading", (1, 3): "no_reading"})
            self.assertTrue(all(t["status"] == "failed" for t in tcs.values()))


class ScreenRun(unittest.TestCase):
    def test_an_alarm_shows_on_row_25_and_rings_the_bell_once(self):
        folder = open_folder()
        self.addCleanup(shutil.rmtree, folder)
        path = write_setup(folder, '[thermocouple."1.3"]\nname = "furnace zone 1"\n'
                                   'high_c = 24.0\n[thermocouple."0.5"]\nhigh_c = 20\n')
        output = os.path.join(folder, "terminal-output")
        # The log counts the passes, which the unchanging screen does not show.
        log = os.path.join(folder, "run.csv")

        def passes_logged():
            try:
                with open(log) as f:
                    return max(len(f.read().splitlines()) - 1, 0)  # after the header
            except FileNotFoundError:
                return 0

        with TmuxSession(f"{TCMON} --board={SCENE_25C} --config={path} --log={log}") as session:
            # Every byte the program sends to the terminal, to count the bells in.
            session._tmux("pipe-pane", "-t", "e2e", f"cat >> {output}")
            session.wait_until(lambda rows: rows[24].startswith("TC 0.5:"), what="the alarm")
            self.assertEqual(session.rows()[24].rstrip(), "TC 0.5: 25.0 above 20.0 (+1)")
            # The screen's own labels stay as they are.
            self.assertEqual(session.rows()[4][:7], "TC #  3")
            # Three passes more: the alarms last, the bell rang once.
            wait_for(lambda: passes_logged() >= 1, "the alarm's pass in the log")
            alarm_passes = passes_logged()
            wait_for(lambda: passes_logged() >= alarm_passes + 3, "three passes more")
            self.assertEqual(session.rows()[24].rstrip(), "TC 0.5: 25.0 above 20.0 (+1)")
            session.send("q")
            self.assertEqual(session.wait_for_exit(), 0)
        wait_for(lambda: os.path.exists(output), "the terminal's output")
        with open(output, "rb") as f:
            self.assertEqual(f.read().count(b"\x07"), 1)


if __name__ == "__main__":
    unittest.main()
