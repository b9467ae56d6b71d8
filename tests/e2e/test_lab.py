"""End-to-end tests of tcmon's lab options: types and conversions on screen, the CSV log, the
metrics file, and the metrics read by the node exporter's textfile collector."""

import csv
import datetime
import json
import os
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest
import urllib.request

from program_texts import EVERY_TYPE, EVERY_TYPE_SCENE, SCENE_25C
from tmux_session import TmuxSession, binary, free_local_port, installed, run_user_ids, wait_for

TCMON = binary("tcmon")
HEADER = ("time,m0_cj_c,m0_tc1_c,m0_tc2_c,m0_tc3_c,m0_tc4_c,m0_tc5_c,m0_tc6_c,"
          "m1_cj_c,m1_tc1_c,m1_tc2_c,m1_tc3_c,m1_tc4_c,m1_tc5_c,m1_tc6_c")
# Thermocouple number 1 to 6 to the screen row of its field.
TC_ROW = {1: 3, 2: 4, 3: 5, 4: 6, 5: 7, 6: 8}
# Debian's python3 has Debian's prometheus_client; the test runner's python may not.
SYSTEM_PYTHON = "/usr/bin/python3"
NODE_EXPORTER = shutil.which("prometheus-node-exporter") or "/usr/bin/prometheus-node-exporter"

# By (module, thermocouple) in EVERY_TYPE_SCENE: the field for the tables and for the reference
# functions. Worked out from the segment tables (type T at 1000 counts: 25.00 * 4.04 + 122.07 =
# 223.07, in the segment from 202, 50 + 21.07 / 4.53 = 54.65) and from the functions (type K at
# 1000 counts: E(24.85 C) = 0.9942 mV, plus 1.2207 mV, through the inverse 54.68 C; type K at
# -7.000 mV plus 0.994 is below the inverse's -5.891 mV, LOW; type T at 25.918 + 0.986 mV above
# its 20.872 mV, HIGH).
EVERY_TYPE_FIELDS = {
    (0, 1): ("  55.0", "  54.7"),
    (0, 2): ("  54.7", "  54.0"),
    (0, 3): ("  45.0", "  44.6"),
    (0, 4): ("  48.5", "  48.2"),
    (0, 5): ("-147.0", "   LOW"),
    (0, 6): (" 498.4", "  HIGH"),
    (1, 1): (" -89.7", "-106.2"),
    (1, 2): ("-109.6", "-128.1"),
    (1, 3): (" 369.7", " 369.2"),
    (1, 4): (" 480.5", " 479.9"),
    (1, 5): (" 626.5", " 625.6"),
    (1, 6): (" 562.1", " 561.1"),
}
EVERY_TYPE_LETTERS = {(0, 2): "T", (0, 3): "E", (0, 4): "J", (0, 6): "T", (1, 1): "E",
                      (1, 2): "J", (1, 3): "E", (1, 4): "J"}


def command(*args):
    return " ".join(shlex.quote(a) for a in [TCMON, *args])


def field(rows, module, tc):
    """The six positions of a thermocouple's "####.#" field."""
    column = 16 * module + 12
    return rows[TC_ROW[tc] - 1][column - 1:column + 5]


def table_shown(rows):
    return all(field(rows, m, tc).strip() not in ("", "Wait")
               for m in (0, 1) for tc in range(1, 7))


def open_folder():
    """A folder the user the run goes on as may write (the program gives up root)."""
    folder = tempfile.mkdtemp(prefix="tcmon-lab-")
    os.chmod(folder, 0o777)
    return folder


def read_log(path):
    with open(path, newline="") as log:
        return list(csv.reader(log))


def log_rows(path):
    """The rows in the log so far, its header apart (each row is written whole)."""
    if not os.path.exists(path):
        return 0
    with open(path, "rb") as log:
        return max(log.read().count(b"\n") - 1, 0)


def passes_shown(path):
    """The passes a redirected tcmon has written to the file at path: twelve fields a pass
    after the headings."""
    with open(path, "rb") as out:
        _, _, readings = out.read().partition(b"Press Esc to exit\r\n")
    return len(readings.split()) // 12


def parse_metrics(path):
    """The samples of the metrics file as Debian's prometheus_client parser reads them:
    [(name, labels, value)]; None when that parser is missing."""
    script = ("import json, sys\n"
              "from prometheus_client.parser import text_string_to_metric_families\n"
              "text = open(sys.argv[1]).read()\n"
              "print(json.dumps([[s.name, s.labels, s.value]\n"
              "                  for f in text_string_to_metric_families(text)\n"
              "                  for s in f.samples]))\n")
    if not os.path.exists(SYSTEM_PYTHON):
        return None
    result = subprocess.run([SYSTEM_PYTHON, "-c", script, path], capture_output=True, text=True,
                            timeout=30)
    if result.returncode != 0:
        if "No module named" in result.stderr:
            return None
        raise AssertionError("the metrics file does not parse:\n" + result.stderr)
    return [(name, labels, value) for name, labels, value in json.loads(result.stdout)]


def temperatures_by_tc(samples):
    return {(int(labels["module"]), int(labels["tc"])): value
            for name, labels, value in samples if name == "tcmon_temperature_celsius"}


class RecordAgreesWithTheScreen(unittest.TestCase):
    def test_last_log_row_and_metrics_are_the_last_screens_pass(self):
        started = datetime.datetime.now(datetime.timezone.utc)
        with TmuxSession(command("--board=sim", "--log=log.csv", "--metrics=tcmon.prom")) as tmux:
            tmux.wait_until(table_shown, timeout_s=15, what="every temperature shown")
            log_path = os.path.join(tmux.workdir, "log.csv")
            # A few more passes of the live demo, each one different.
            wait_for(lambda: log_rows(log_path) >= 3, "three rows in the log")
            tmux.send("Escape")
            self.assertEqual(tmux.wait_for_exit(timeout_s=10), 0)
            ended = datetime.datetime.now(datetime.timezone.utc)
            rows = tmux.rows()
            log = read_log(log_path)
            metrics_path = os.path.join(tmux.workdir, "tcmon.prom")
            self.assertEqual(oct(os.stat(metrics_path).st_mode & 0o777), "0o644")
            samples = parse_metrics(metrics_path)

        self.assertEqual(",".join(log[0]), HEADER)
        self.assertGreaterEqual(len(log), 3, "a row per pass")
        last = dict(zip(log[0], log[-1]))
        # The key is read after a pass is shown and handed to the record: the last row is the
        # pass the screen shows.
        for module in (0, 1):
            for tc in range(1, 7):
                shown = float(field(rows, module, tc))
                recorded = float(last[f"m{module}_tc{tc}_c"])
                self.assertLessEqual(abs(shown - recorded), 0.05 + 1e-9,
                                     f"module {module} tc {tc}: {shown} on screen, {recorded}")
            self.assertTrue(15.0 < float(last[f"m{module}_cj_c"]) < 35.0)
        self.assertRegex(last["time"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$")
        # Each row is the end of its pass, in the order of the passes, all within the run (the
        # row's time is to the millisecond).
        times = [datetime.datetime.fromisoformat(row[0]) for row in log[1:]]
        self.assertTrue(all(earlier < later for earlier, later in zip(times, times[1:])), times)
        millisecond = datetime.timedelta(milliseconds=1)
        self.assertLessEqual(started - millisecond, times[0])
        self.assertLessEqual(times[-1], ended + millisecond)

        if samples is None:
            self.skipTest("Debian's python3-prometheus-client is missing: metrics not parsed")
        temperatures = temperatures_by_tc(samples)
        for (module, tc), value in temperatures.items():
            self.assertAlmostEqual(value, float(last[f"m{module}_tc{tc}_c"]), places=6)
        self.assertEqual(len(temperatures), 12)
        passes = [v for name, _, v in samples if name == "tcmon_passes_total"]
        self.assertEqual(passes, [len(log) - 1])
        cold_junctions = {labels["module"]: v for name, labels, v in samples
                          if name == "tcmon_cold_junction_celsius"}
        self.assertEqual(cold_junctions, {"0": float(last["m0_cj_c"]), "1": float(last["m1_cj_c"])})


class LogFileAtStart(unittest.TestCase):
    def setUp(self):
        self.folder = open_folder()
        self.log_path = os.path.join(self.folder, "log.csv")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def put_log(self, text):
        """A log the lab kept before this run: the run's user's own, as a log must be."""
        with open(self.log_path, "w") as log:
            log.write(text)
        os.chown(self.log_path, *run_user_ids())

    def run_one_pass(self, *args):
        # Standard input at its end: the first key poll ends the run after one pass.
        return subprocess.run([TCMON, "--board=" + SCENE_25C, *args],
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=30)

    def test_an_existing_log_is_appended_to(self):
        earlier = HEADER + "\n2026-01-02T03:04:05.678+00:00" + ",25.00" * 14 + "\n"
        self.put_log(earlier)
        for run in (1, 2):
            result = self.run_one_pass("--log=" + self.log_path)
            self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.log_path) as log:
            text = log.read()
        self.assertTrue(text.startswith(earlier))
        rows = read_log(self.log_path)
        self.assertEqual(len(rows), 4, "the header once, the old row and one row per run")
        for row in rows[2:]:
            self.assertEqual(row[1:], ["25.00"] * 14)

    def test_a_log_with_another_header_is_refused_before_anything_is_drawn(self):
        self.put_log("date,temperature\n2026-01-02,21.5\n")
        with TmuxSession(command("--board=sim", "--log=" + self.log_path)) as tmux:
            self.assertEqual(tmux.wait_for_exit(), 1)
            rows = tmux.rows()
        message = (f"tcmon: the log {self.log_path} has another first line than the header of "
                   "this log")
        # One line, wrapped by the terminal at column 80, and nothing else on the screen.
        self.assertEqual("".join(rows).replace(" ", ""), message.replace(" ", ""))
        self.assertNotIn("Thermometer", "".join(rows))
        with open(self.log_path) as log:
            self.assertEqual(log.read(), "date,temperature\n2026-01-02,21.5\n")

    def test_a_metrics_folder_that_cannot_be_written_is_refused(self):
        result = self.run_one_pass("--metrics=/proc/tcmon.prom")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, b"")
        lines = result.stderr.decode().splitlines()
        self.assertEqual(len(lines), 1)
        self.assertTrue(lines[0].startswith(
            "tcmon: cannot write in the folder of the metrics file /proc/tcmon.prom: "), lines[0])


class FailingLog(unittest.TestCase):
    def test_a_full_device_shows_the_notice_and_the_monitor_goes_on(self):
        notice = "Log file: write failed (No space left on device)"
        with TmuxSession(command("--board=sim", "--log=/dev/full")) as tmux:
            rows = tmux.wait_until(lambda r: r[24].rstrip() == notice, timeout_s=15,
                                   what="the notice on row 25")
            first = [field(rows, 0, tc) for tc in range(1, 7)]
            # The live demo changes from pass to pass: the monitor goes on measuring.
            tmux.wait_until(lambda r: [field(r, 0, tc) for tc in range(1, 7)] != first,
                            timeout_s=15, what="a later pass")
            self.assertEqual(tmux.rows()[24].rstrip(), notice)
            tmux.send("Escape")
            # The end gives the writer its 2 s to drain, and then ends: rows were lost, exit 1.
            self.assertEqual(tmux.wait_for_exit(timeout_s=10), 1)

    def test_redirected_output_gets_the_notice_as_one_line_on_standard_error(self):
        # Keys from the terminal, so the run goes on pass after pass; standard output a file.
        with TmuxSession(command("--board=sim:3=55032", "--log=/dev/full") + " >out 2>err") as tmux:
            err_path = os.path.join(tmux.workdir, "err")
            out_path = os.path.join(tmux.workdir, "out")
            wait_for(lambda: os.path.exists(err_path) and os.path.getsize(err_path) > 0,
                     "a line on standard error")
            # More passes, with the status unchanged: no more lines.
            passes = passes_shown(out_path)
            wait_for(lambda: passes_shown(out_path) >= passes + 3, "three more passes")
            tmux.send("Escape")
            self.assertEqual(tmux.wait_for_exit(timeout_s=10), 1)
            with open(err_path) as err:
                lines = err.read().splitlines()
            with open(os.path.join(tmux.workdir, "out"), "rb") as out:
                output = out.read()
        self.assertEqual(lines[0], "tcmon: Log file: write failed (No space left on device)")
        # The one line more is the end's count of the rows lost.
        self.assertEqual(len(lines), 2, lines)
        self.assertRegex(lines[1], r"^tcmon: \d+ rows never reached the log")
        self.assertIn(b"TC #  1", output)
        self.assertNotIn(b"Log file", output)


def table_run(args):
    """A screen run until the whole table shows, ended by Escape: the table's rows, the exit
    status, and the log (log.csv) and metrics (tcmon.prom) it left."""
    with TmuxSession(command(*args)) as tmux:
        rows = tmux.wait_until(table_shown, timeout_s=15, what="the whole table")
        tmux.send("Escape")
        exit_code = tmux.wait_for_exit()
        log = read_log(os.path.join(tmux.workdir, "log.csv"))
        samples = parse_metrics(os.path.join(tmux.workdir, "tcmon.prom"))
    return rows, exit_code, log, samples


class TypesAndConversions(unittest.TestCase):
    def test_every_type_in_both_conversions(self):
        for conversion, index in (("table", 0), ("its90", 1)):
            with self.subTest(conversion=conversion):
                args = ["--board=" + EVERY_TYPE_SCENE, "--type=" + EVERY_TYPE,
                        "--conversion=" + conversion, "--log=log.csv", "--metrics=tcmon.prom"]
                rows, exit_code, log, samples = table_run(args)
                self.assertEqual(exit_code, 0)
                last = dict(zip(log[0], log[-1]))
                for (module, tc), fields in EVERY_TYPE_FIELDS.items():
                    expected = fields[index]
                    self.assertEqual(field(rows, module, tc), expected, f"module {module} tc {tc}")
                    cell = last[f"m{module}_tc{tc}_c"]
                    if expected.strip() in ("LOW", "HIGH"):
                        self.assertEqual(cell, "")  # a range marker leaves its cell empty
                    else:
                        self.assertAlmostEqual(float(cell), float(expected), delta=0.05 + 1e-9)
                cold_junction_c = "25.00" if conversion == "table" else "24.85"
                self.assertEqual((last["m0_cj_c"], last["m1_cj_c"]),
                                 (cold_junction_c, cold_junction_c))
                if samples is None:
                    continue
                info = {}
                for name, labels, value in samples:
                    if name == "tcmon_temperature_celsius":
                        # The temperature's series stay the same whatever the type or conversion.
                        self.assertEqual(sorted(labels), ["module", "monitor", "tc"])
                    if name == "tcmon_thermocouple_info":
                        info[(int(labels["module"]), int(labels["tc"]))] = labels
                        self.assertEqual(value, 1)
                self.assertEqual(len(info), 12)
                for key, labels in info.items():
                    self.assertEqual(labels["monitor"], "tcmon")
                    self.assertEqual(labels["type"], EVERY_TYPE_LETTERS.get(key, "K"))
                    self.assertEqual(labels["conversion"], conversion)
                ok = {(int(l["module"]), int(l["tc"])): v for n, l, v in samples
                      if n == "tcmon_reading_ok"}
                self.assertEqual(ok[(0, 5)], 0 if conversion == "its90" else 1)
                self.assertEqual(ok[(1, 6)], 1)

    def test_types_without_a_table_take_the_reference_functions_on_a_table_monitor(self):
        # Types S and B at 1.2207 mV, N and R at 25.000 mV: whatever the monitor's conversion,
        # the reference functions from the cold junction at 24.85 C (S 190.69 C, B 495.28, N
        # 728.72, R above its 21.103 mV); every other input keeps its table's value.
        own = {(0, 3): ("S", " 190.7"), (0, 4): ("B", " 495.3"), (1, 3): ("N", " 728.7"),
               (1, 4): ("R", "  HIGH")}
        types = EVERY_TYPE + "," + ",".join(f"{m}.{tc}={letter}"
                                            for (m, tc), (letter, _) in own.items())
        args = ["--board=" + EVERY_TYPE_SCENE, "--type=" + types, "--log=log.csv",
                "--metrics=tcmon.prom"]
        rows, exit_code, log, samples = table_run(args)
        self.assertEqual(exit_code, 0)
        last = dict(zip(log[0], log[-1]))
        for (module, tc), fields in EVERY_TYPE_FIELDS.items():
            expected = own[(module, tc)][1] if (module, tc) in own else fields[0]
            self.assertEqual(field(rows, module, tc), expected, f"module {module} tc {tc}")
            cell = last[f"m{module}_tc{tc}_c"]
            if expected.strip() == "HIGH":
                self.assertEqual(cell, "")
            else:
                self.assertAlmostEqual(float(cell), float(expected), delta=0.05 + 1e-9)
        self.assertEqual((last["m0_cj_c"], last["m1_cj_c"]), ("25.00", "25.00"))

        json_run = subprocess.run([TCMON, "--board=" + EVERY_TYPE_SCENE, "--type=" + types,
                                   "--headless", "--output=json", "--count=1"],
                                  stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        self.assertEqual(json_run.returncode, 0, json_run.stderr)
        modules = json.loads(json_run.stdout)["modules"]
        for (module, tc), (letter, shown) in own.items():
            entry = modules[module]["thermocouples"][tc - 1]
            self.assertEqual(entry["type"], letter)
            if shown.strip() == "HIGH":
                self.assertEqual((entry["status"], entry["value"]), ("above_range", None))
            else:
                self.assertEqual(entry["status"], "ok")
                self.assertAlmostEqual(entry["value"], float(shown), delta=0.05 + 1e-9)

        if samples is None:
            return
        info = {(int(labels["module"]), int(labels["tc"])): labels
                for name, labels, value in samples if name == "tcmon_thermocouple_info"}
        self.assertEqual(len(info), 12)
        for key, labels in info.items():
            letter = own[key][0] if key in own else EVERY_TYPE_LETTERS.get(key, "K")
            self.assertEqual(labels["type"], letter, key)
            self.assertEqual(labels["conversion"], "its90" if key in own else "table", key)


class NodeExporter(unittest.TestCase):
    plain_build_only = True

    def test_the_textfile_collector_serves_the_temperatures(self):
        exporter_program = installed(NODE_EXPORTER, "prometheus-node-exporter")
        folder = open_folder()
        exporter = None
        try:
            with TmuxSession(command("--board=" + EVERY_TYPE_SCENE, "--type=" + EVERY_TYPE,
                                     f"--metrics={folder}/tcmon.prom")) as tmux:
                tmux.wait_until(table_shown, timeout_s=15, what="the whole table")
                wait_for(lambda: os.path.exists(os.path.join(folder, "tcmon.prom")),
                         "the metrics file")
                port = free_local_port()
                exporter = subprocess.Popen(
                    [exporter_program, f"--web.listen-address=127.0.0.1:{port}",
                     "--collector.disable-defaults", "--collector.textfile",
                     f"--collector.textfile.directory={folder}"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                page = None
                for attempt in range(50):
                    try:
                        with urllib.request.urlopen(f"http://127.0.0.1:{port}/metrics",
                                                    timeout=2) as response:
                            page = response.read().decode()
                        break
                    except OSError:
                        self.assertIsNone(exporter.poll(), "the node exporter ended")
                        time.sleep(0.1)
                self.assertIsNotNone(page, "the node exporter did not answer")
                tmux.send("Escape")
                self.assertEqual(tmux.wait_for_exit(), 0)
        finally:
            if exporter is not None:
                exporter.terminate()
                exporter.wait(timeout=10)
            shutil.rmtree(folder, ignore_errors=True)
        self.assertIn('tcmon_temperature_celsius{module="0",monitor="tcmon",tc="1"} 54.99', page)
        self.assertIn('tcmon_temperature_celsius{module="1",monitor="tcmon",tc="2"} -109.6', page)
        self.assertIn('tcmon_thermocouple_info{conversion="table",module="1",monitor="tcmon",'
                      'tc="2",type="J"} 1', page)
        self.assertIn('tcmon_cold_junction_celsius{module="0",monitor="tcmon"} 25', page)
        self.assertRegex(page, r"(?m)^node_textfile_scrape_error 0$")


if __name__ == "__main__":
    unittest.main()
