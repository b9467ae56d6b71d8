"""End-to-end tests of tcmon watched from afar: the metrics file as promtool checks it, and the
whole chain with the real programs: tcmon writing its metrics, Debian's node exporter serving
them through its textfile collector, and a Prometheus server scraping it with the shipped
alerting rules loaded."""

import csv
import datetime
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import urllib.parse
import urllib.request

from program_texts import EVERY_TYPE, EVERY_TYPE_SCENE
from tmux_session import binary, free_local_port, installed, wait_for

TCMON = binary("tcmon")
PROMTOOL = shutil.which("promtool") or "/usr/bin/promtool"
PROMETHEUS = shutil.which("prometheus") or "/usr/bin/prometheus"
NODE_EXPORTER = shutil.which("prometheus-node-exporter") or "/usr/bin/prometheus-node-exporter"
RULES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "share", "tcmon",
                     "tcmon.rules.yml")
# The silent-monitor rule's allowance as shipped, and the one the chain loads it with: a pass,
# a scrape and an evaluation each second keep a live monitor's last pass under 3 s old, and the
# test need not wait a minute.
SILENT_ALLOWANCE = "> on(job, instance, monitor)\n          60\n"
SILENT_AFTER_S = 8


def shortened_rules(work):
    """A copy of the shipped rules in work whose silent monitor is due after SILENT_AFTER_S."""
    with open(RULES) as shipped:
        rules = shipped.read()
    if rules.count(SILENT_ALLOWANCE) != 1:
        raise AssertionError("the shipped silent rule has changed its allowance")
    rules = rules.replace(SILENT_ALLOWANCE, SILENT_ALLOWANCE.replace("60", str(SILENT_AFTER_S)))
    rules_path = os.path.join(work, "tcmon.rules.yml")
    with open(rules_path, "w") as copy:
        copy.write(rules)
    return rules_path


def open_folder(prefix):
    """A folder the user the run goes on as may write (the program gives up root)."""
    folder = tempfile.mkdtemp(prefix=prefix)
    os.chmod(folder, 0o777)
    return folder


def sample_lines(text, name):
    return [line for line in text.splitlines() if line.startswith(name + "{")]


class PromtoolCheck(unittest.TestCase):
    plain_build_only = True

    def test_the_metrics_file_is_clean_for_every_board_type_and_conversion(self):
        promtool = installed(PROMTOOL, "prometheus")
        every_type = ["--board=" + EVERY_TYPE_SCENE, "--type=" + EVERY_TYPE]
        # What the run gives, and how many thermocouples have a temperature in its file.
        cases = [
            ("the live demo", ["--board=sim"], 12),
            ("a board that never answers", ["--board=sim:busy=stuck"], 0),
            ("every type in the tables", every_type + ["--conversion=table"], 12),
            # Thermocouple 5 of module 0 reads LOW there, 6 HIGH.
            ("every type in the reference functions", every_type + ["--conversion=its90"], 10),
        ]
        folder = open_folder("tcmon-promtool-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        path = os.path.join(folder, "oven-1.prom")
        for what, arguments, temperatures in cases:
            with self.subTest(what):
                # Standard input at its end: the first key poll ends the run after one pass.
                run = subprocess.run([TCMON, *arguments, "--metrics=" + path],
                                     stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
                self.assertEqual(run.returncode, 0, run.stderr)
                with open(path) as metrics:
                    text = metrics.read()
                check = subprocess.run([promtool, "check", "metrics"], input=text,
                                       capture_output=True, text=True, timeout=30)
                self.assertEqual((check.returncode, check.stdout + check.stderr), (0, ""))
                # Clean, and whole: every series there, each with the monitor.
                self.assertEqual(len(sample_lines(text, "tcmon_temperature_celsius")),
                                 temperatures)
                self.assertEqual(len(sample_lines(text, "tcmon_reading_ok")), 12)
                self.assertEqual(len(sample_lines(text, "tcmon_thermocouple_info")), 12)
                self.assertEqual(len(sample_lines(text, "tcmon_build_info")), 1)
                for line in text.splitlines():
                    if not line.startswith("#"):
                        self.assertRegex(line, r'^tcmon_\w+\{monitor="oven-1"[,}]')


class Server:
    """A program started by the test that serves HTTP on 127.0.0.1, its output in a log file;
    ended by its id."""

    def __init__(self, arguments, port, log_path, ready_path):
        self.port = port
        self.log_path = log_path
        with open(log_path, "wb") as log:
            self.process = subprocess.Popen(arguments, stdin=subprocess.DEVNULL, stdout=log,
                                            stderr=subprocess.STDOUT)
        wait_for(lambda: self._answers(ready_path), f"{arguments[0]} to answer on port {port}",
                 timeout_s=30)

    def _answers(self, path):
        if self.process.poll() is not None:
            raise AssertionError(f"it ended with {self.process.returncode}:\n" + self.log())
        try:
            self.get(path)
            return True
        except OSError:
            return False

    def get(self, path, **query):
        url = f"http://127.0.0.1:{self.port}{path}"
        if query:
            url += "?" + urllib.parse.urlencode(query)
        with urllib.request.urlopen(url, timeout=5) as response:
            return response.read().decode()

    def log(self):
        with open(self.log_path, errors="replace") as log:
            return log.read()

    def stop(self):
        if self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                os.kill(self.process.pid, signal.SIGKILL)
                self.process.wait(timeout=15)


class Monitor:
    """A headless tcmon on the live demo board (or another), its log and metrics file in
    tcmon's state folder, its standard error in a file there; ended by its id."""

    def __init__(self, state, file_name, *options, board="sim"):
        self.log_path = os.path.join(state, file_name + ".csv")
        self.metrics_path = os.path.join(state, file_name + ".prom")
        with open(os.path.join(state, file_name + ".err"), "wb") as errors:
            self.process = subprocess.Popen(
                [TCMON, "--headless", "--board=" + board, "--log=" + self.log_path,
                 "--metrics=" + self.metrics_path, "--metrics-interval=1", *options],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=errors,
                env={"PATH": os.environ.get("PATH", "/usr/bin:/bin")})
        self.pid = self.process.pid
        wait_for(lambda: os.path.exists(self.metrics_path), "the monitor's metrics file")

    def log_rows(self):
        with open(self.log_path, newline="") as log:
            rows = list(csv.reader(log))
        return [dict(zip(rows[0], row)) for row in rows[1:]]

    def stop(self):
        if self.process.poll() is None:
            os.kill(self.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                os.kill(self.pid, signal.SIGKILL)
                self.process.wait(timeout=15)


def row_unix_ms(row):
    return round(datetime.datetime.fromisoformat(row["time"]).timestamp() * 1000)


class MonitoringStack:
    """What a test of the monitoring chain sets up: its folders, monitors published as an
    administrator would publish them, and the node exporter that serves them."""

    def make_folders(self, prefix):
        self.work = tempfile.mkdtemp(prefix=prefix)
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        os.chmod(self.work, 0o755)
        # tcmon's own state folder, and the node exporter's textfile folder as Debian has it:
        # root's, 0755, that tcmon never writes in.
        self.state = os.path.join(self.work, "state")
        os.mkdir(self.state)
        os.chmod(self.state, 0o777)
        self.textfiles = os.path.join(self.work, "node-exporter")
        os.mkdir(self.textfiles)
        os.chmod(self.textfiles, 0o755)

    def start_monitor(self, file_name, *options, board="sim", publish=True):
        monitor = Monitor(self.state, file_name, *options, board=board)
        self.addCleanup(monitor.stop)
        # Published as the administrator would, by a link in the exporter's folder to the
        # monitor's file; made once the file is there, so no scrape meets a dangling link.
        if publish:
            os.symlink(monitor.metrics_path, os.path.join(self.textfiles, file_name + ".prom"))
        return monitor

    def start_exporter(self):
        port = free_local_port()
        exporter = Server([self.exporter_program, f"--web.listen-address=127.0.0.1:{port}",
                           "--collector.disable-defaults", "--collector.textfile",
                           "--collector.textfile.directory=" + self.textfiles],
                          port, os.path.join(self.work, "node-exporter.log"), "/metrics")
        self.addCleanup(exporter.stop)
        return exporter


class Chain(MonitoringStack, unittest.TestCase):
    plain_build_only = True

    def setUp(self):
        self.prometheus_program = installed(PROMETHEUS, "prometheus")
        self.exporter_program = installed(NODE_EXPORTER, "prometheus-node-exporter")
        self.make_folders("tcmon-chain-")

    def start_prometheus(self, exporter_port):
        rules_path = shortened_rules(self.work)
        config_path = os.path.join(self.work, "prometheus.yml")
        with open(config_path, "w") as config:
            config.write("global:\n"
                         "  scrape_interval: 1s\n"
                         "  evaluation_interval: 1s\n"
                         f"rule_files: [{json.dumps(rules_path)}]\n"
                         "scrape_configs:\n"
                         "  - job_name: node\n"
                         "    static_configs:\n"
                         f"      - targets: ['127.0.0.1:{exporter_port}']\n")
        port = free_local_port()
        server = Server([self.prometheus_program, "--config.file=" + config_path,
                         "--storage.tsdb.path=" + os.path.join(self.work, "data"),
                         f"--web.listen-address=127.0.0.1:{port}"],
                        port, os.path.join(self.work, "prometheus.log"), "/-/ready")
        self.addCleanup(server.stop)
        return server

    def query(self, server, expression, at=None):
        """The instant query's result: [(labels, value)]."""
        query = {"query": expression}
        if at is not None:
            query["time"] = f"{at:.3f}"
        answer = json.loads(server.get("/api/v1/query", **query))
        self.assertEqual(answer["status"], "success", answer)
        return [(r["metric"], float(r["value"][1])) for r in answer["data"]["result"]]

    def alerts(self, server):
        answer = json.loads(server.get("/api/v1/alerts"))
        self.assertEqual(answer["status"], "success", answer)
        return answer["data"]["alerts"]

    def assert_alerts_for(self, server, duration_s, expected):
        """The server's pending and firing alerts, as (name, monitor), stay expected for
        duration_s."""
        end = time.monotonic() + duration_s
        while time.monotonic() < end:
            alerts = self.alerts(server)
            self.assertEqual([(a["labels"]["alertname"], a["labels"]["monitor"]) for a in alerts],
                             expected, alerts)
            time.sleep(0.2)

    def test_metrics_reach_prometheus_and_a_killed_monitor_alone_fires_the_silent_alert(self):
        kiln = self.start_monitor("kiln")
        exporter = self.start_exporter()
        prometheus = self.start_prometheus(exporter.port)

        # A pass as the server holds it, against the log's row of that pass: one instant gives
        # every series of one scrape, and so of one metrics file.
        wanted = '{__name__=~"tcmon_temperature_celsius|tcmon_last_pass_timestamp_seconds",' \
                 'monitor="kiln"}'
        wait_for(lambda: len(self.query(prometheus, wanted)) == 13, "kiln's pass in Prometheus")
        samples = self.query(prometheus, wanted, at=time.time())
        pass_ms = [round(v * 1000) for labels, v in samples
                   if labels["__name__"] == "tcmon_last_pass_timestamp_seconds"]
        self.assertEqual(len(pass_ms), 1)
        wait_for(lambda: any(row_unix_ms(row) == pass_ms[0] for row in kiln.log_rows()),
                 "the log's row of that pass")
        row = next(row for row in kiln.log_rows() if row_unix_ms(row) == pass_ms[0])
        served = {(int(labels["module"]), int(labels["tc"])): v for labels, v in samples
                  if labels["__name__"] == "tcmon_temperature_celsius"}
        self.assertEqual(len(served), 12)
        for (module, tc), value in served.items():
            self.assertAlmostEqual(value, float(row[f"m{module}_tc{tc}_c"]), delta=0.005,
                                   msg=f"module {module} tc {tc}")

        # A second monitor in the same state folder, named on its command line.
        furnace = self.start_monitor("furnace", "--name=furnace.east")
        by_monitor = "count by (monitor) ({__name__=~'tcmon_temperature_celsius|" \
                     "tcmon_thermocouple_info'})"
        wait_for(lambda: {labels["monitor"]: v for labels, v in self.query(prometheus, by_monitor)}
                 == {"kiln": 24, "furnace.east": 24}, "both monitors' series in Prometheus")
        self.assertEqual(
            self.query(prometheus, "max_over_time(node_textfile_scrape_error[5m])"),
            [({"instance": f"127.0.0.1:{exporter.port}", "job": "node"}, 0.0)])
        exporter_log = exporter.log()
        self.assertNotIn("collected before", exporter_log)
        self.assertNotIn("duplicate", exporter_log.lower())
        # The exporter's folder holds the links alone: the monitors' temporary and lock files
        # stay in their own folder.
        self.assertEqual(sorted(os.listdir(self.textfiles)), ["furnace.prom", "kiln.prom"])

        # Two live monitors: no alert over several evaluations.
        self.assert_alerts_for(prometheus, 3.0, [])

        os.kill(kiln.pid, signal.SIGKILL)
        killed = time.monotonic()
        wait_for(lambda: self.alerts(prometheus), "an alert", timeout_s=SILENT_AFTER_S + 20)
        self.assertGreater(time.monotonic() - killed, SILENT_AFTER_S - 2)
        # The killed monitor alone, evaluation after evaluation.
        self.assert_alerts_for(prometheus, 3.0, [("TcmonMonitorSilent", "kiln")])
        alerts = self.alerts(prometheus)
        self.assertEqual(alerts[0]["annotations"]["summary"], "tcmon monitor kiln has gone silent")
        self.assertIn(f"Monitor kiln (127.0.0.1:{exporter.port}) has finished no pass for",
                      alerts[0]["annotations"]["description"])
        # The killed monitor's file stays, served as it was.
        self.assertEqual(len(self.query(prometheus, 'tcmon_temperature_celsius{monitor="kiln"}')),
                         12)
        # The live one ends in order on SIGTERM: the signal raised again.
        furnace.stop()
        self.assertEqual(furnace.process.returncode, -signal.SIGTERM)
        self.assertEqual(kiln.process.wait(timeout=5), -signal.SIGKILL)


if __name__ == "__main__":
    unittest.main()
