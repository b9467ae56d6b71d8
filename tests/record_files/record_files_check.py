"""The log and the metrics file as the real writer leaves them, read back with Python's csv
module and the Prometheus client's parser of the text exposition format."""
import csv
import os
import stat
import subprocess
import sys
import tempfile
import unittest

WRITE_SAMPLE = os.environ["WRITE_SAMPLE_BIN"]
SKIP = 77

try:
    from prometheus_client.parser import text_string_to_metric_families
except ImportError:
    text_string_to_metric_families = None

HEADER = (["time"] + [f"m{m}_{c}" for m in (0, 1)
                      for c in ["cj_c"] + [f"tc{n}_c" for n in range(1, 7)]])


class SampleFiles(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.log = os.path.join(self.folder.name, "log.csv")
        self.metrics = os.path.join(self.folder.name, "tcmon.prom")

    def tearDown(self):
        self.folder.cleanup()

    def write_sample(self, log=None):
        return subprocess.run([WRITE_SAMPLE, log or self.log, self.metrics],
                              capture_output=True, text=True, timeout=30,
                              env=dict(os.environ, TZ="CET-1CEST,M3.5.0,M10.5.0/3"))



class Log(SampleFiles):
    def test_log_reads_as_csv_and_a_second_run_appends(self):
        for _ in range(2):
            self.assertEqual(self.write_sample().returncode, 0)
        with open(self.log, newline="") as f:
            rows = list(csv.reader(f))
        self.assertEqual(rows[0], HEADER)
        self.assertEqual(len(rows), 7)
        self.assertEqual(rows[1], ["2026-12-23T15:04:05.123+01:00",
                                   "25.00", "25.00", "", "", "-196.00", "1234.57", "0.00",
                                   "", "", "", "", "", "", "99.50"])
        self.assertEqual(rows[3][0], "2026-12-23T15:04:08.923+01:00")
        self.assertEqual(rows[4], rows[1])

    def test_another_header_is_refused_and_left_alone(self):
        other = os.path.join(self.folder.name, "other.csv")
        with open(other, "w") as f:
            f.write("time,temperature\n")
        result = self.write_sample(other)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.count("\n"), 1)
        self.assertIn(other, result.stderr)
        with open(other) as f:
            self.assertEqual(f.read(), "time,temperature\n")



class Metrics(SampleFiles):
    def test_metrics_parse_and_are_readable_by_all(self):
        self.assertEqual(self.write_sample().returncode, 0)
        self.assertEqual(stat.S_IMODE(os.stat(self.metrics).st_mode), 0o644)
        self.assertEqual(sorted(os.listdir(self.folder.name)), ["log.csv", "tcmon.prom"])
        with open(self.metrics) as f:
            families = {family.name: family
                        for family in text_string_to_metric_families(f.read())}
        temperatures = {(s.labels["module"], s.labels["tc"]): (s.value, s.labels)
                        for s in families["tcmon_temperature_celsius"].samples}
        self.assertEqual(sorted(temperatures),
                         [("0", "1"), ("0", "4"), ("0", "5"), ("0", "6"), ("1", "6")])
        self.assertEqual(temperatures[("0", "4")][0], -196.0)
        self.assertEqual(temperatures[("1", "6")][1], {"monitor": "sample", "module": "1", "tc": "6"})
        info = {(s.labels["module"], s.labels["tc"]): s.labels
                for s in families["tcmon_thermocouple_info"].samples}
        self.assertEqual(len(info), 12)
        self.assertEqual(info[("1", "6")], {"monitor": "sample", "module": "1", "tc": "6",
                                            "type": "J", "conversion": "its90"})
        self.assertEqual(info[("0", "1")]["type"], "K")
        # A name from the set-up, escaped as the format wants, on the info series alone.
        self.assertEqual(info[("1", "3")]["name"], 'furnace "zone" 1\\a')
        self.assertNotIn("name", info[("0", "1")])
        limits = {(s.labels["module"], s.labels["tc"], s.labels["bound"]): s.value
                  for s in families["tcmon_limit_celsius"].samples}
        self.assertEqual(limits, {("1", "3", "high"): 750.0, ("0", "1", "low"): -10.5,
                                  ("0", "1", "high"): 30.0})
        alarms = {(s.labels["module"], s.labels["tc"]): s.value
                  for s in families["tcmon_alarm"].samples}
        self.assertEqual(alarms, {("1", "3"): 1, ("0", "1"): 0})
        self.assertEqual([s.labels for s in families["tcmon_build_info"].samples],
                         [{"monitor": "sample", "version": "0.0.0"}])
        self.assertEqual([s.value for s in families["tcmon_cold_junction_celsius"].samples],
                         [25.0])
        ok = [s.value for s in families["tcmon_reading_ok"].samples]
        self.assertEqual(ok, [1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1])
        self.assertEqual(families["tcmon_passes"].type, "counter")
        self.assertEqual(families["tcmon_passes"].samples[0].value, 3)
        self.assertEqual(families["tcmon_last_pass_timestamp_seconds"].samples[0].value,
                         1798034648.923)


if __name__ == "__main__":
    if "Metrics" in sys.argv[1:] and text_string_to_metric_families is None:
        print("Python's prometheus_client is missing (Debian: python3-prometheus-client): "
              "the metrics check is skipped")
        sys.exit(SKIP)
    unittest.main()
