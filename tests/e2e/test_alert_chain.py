"""End-to-end test of an alarm reaching a person: tcmon's metrics served by Debian's node
exporter, a Prometheus server with the shipped rules, and Debian's Alertmanager routing by
severity to a webhook receiver of the test's own, all on 127.0.0.1, every interval shortened in
the test's copies of their configurations."""

import http.server
import json
import os
import shutil
import signal
import sys
import threading
import time
import unittest

from program_texts import SCENE_25C
from test_central_monitoring import (NODE_EXPORTER, PROMETHEUS, SILENT_AFTER_S,
                                     MonitoringStack, Server, shortened_rules)
from tmux_session import free_local_port, installed, wait_for

ALERTMANAGER = shutil.which("prometheus-alertmanager") or "/usr/bin/prometheus-alertmanager"

# Every thermocouple of the scene reads 25.0017 C: furnace zone 1 is above a high limit of
# 24.0, and inside one of 30.0; the bath is below its low limit throughout, a warning; 0.3 is
# inside its limits.
KILN_SETUP = """
[thermocouple."1.3"]
name = "furnace zone 1"
high_c = {high_c}
severity = "critical"

[thermocouple."0.2"]
name = "bath"
low_c = 30.0

[thermocouple."0.3"]
low_c = 0.0
high_c = 100.0
"""

# The route of the README's example: critical alerts to the pager, the rest to mail; here both
# to the test's receiver, each on a path of its own.
ALERTMANAGER_CONFIG = """
route:
  receiver: mail
  group_by: [alertname, monitor, module, tc]
  group_wait: 1s
  group_interval: 1s
  repeat_interval: 1h
  routes:
    - matchers: ['severity="critical"']
      receiver: pager
receivers:
  - name: pager
    webhook_configs:
      - url: http://127.0.0.1:{port}/pager
        send_resolved: true
  - name: mail
    webhook_configs:
      - url: http://127.0.0.1:{port}/mail
        send_resolved: true
"""


class Receiver:
    """A webhook receiver on 127.0.0.1 that keeps each notification posted to it, with its
    path; served from a thread of the test until it is shut down."""

    def __init__(self):
        self.notifications = []
        self.lock = threading.Lock()
        receiver = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                length = int(self.headers.get("Content-Length", "0"))
                body = json.loads(self.rfile.read(length))
                with receiver.lock:
                    receiver.notifications.append((self.path, body))
                self.send_response(200)
                self.end_headers()

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def alerts(self, alertname, status=None, **labels):
        """(path, alert) for each alert of that name (and those labels) in the notifications so
        far, of the notification's status where status is given."""
        with self.lock:
            notifications = list(self.notifications)
        return [(path, alert) for path, body in notifications for alert in body["alerts"]
                if alert["labels"]["alertname"] == alertname
                and all(alert["labels"].get(k) == v for k, v in labels.items())
                and (status is None or body["status"] == status)]

    def stop(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join(timeout=10)


class AlertChain(MonitoringStack, unittest.TestCase):
    plain_build_only = True

    def setUp(self):
        self.prometheus_program = installed(PROMETHEUS, "prometheus")
        self.exporter_program = installed(NODE_EXPORTER, "prometheus-node-exporter")
        self.alertmanager_program = installed(ALERTMANAGER, "prometheus-alertmanager")
        self.make_folders("tcmon-alerts-")
        self.receiver = Receiver()
        self.addCleanup(self.receiver.stop)

    def write_kiln_setup(self, high_c):
        path = os.path.join(self.work, "kiln.toml")
        with open(path, "w") as setup:
            setup.write(KILN_SETUP.format(high_c=high_c))
        os.chmod(path, 0o644)
        return path

    def start_servers(self):
        exporter = self.start_exporter()

        alertmanager_config = os.path.join(self.work, "alertmanager.yml")
        with open(alertmanager_config, "w") as config:
            config.write(ALERTMANAGER_CONFIG.format(port=self.receiver.port))
        port = free_local_port()
        alertmanager = Server([self.alertmanager_program, "--config.file=" + alertmanager_config,
                               "--storage.path=" + os.path.join(self.work, "alertmanager"),
                               f"--web.listen-address=127.0.0.1:{port}",
                               "--cluster.listen-address="],
                              port, os.path.join(self.work, "alertmanager.log"), "/-/ready")
        self.addCleanup(alertmanager.stop)

        # As the README has it: the shipped rules, the node job, and the Alertmanager.
        prometheus_config = os.path.join(self.work, "prometheus.yml")
        with open(prometheus_config, "w") as config:
            config.write("global:\n"
                         "  scrape_interval: 1s\n"
                         "  evaluation_interval: 1s\n"
                         "alerting:\n"
                         "  alertmanagers:\n"
                         "    - static_configs:\n"
                         f"        - targets: ['127.0.0.1:{alertmanager.port}']\n"
                         f"rule_files: [{json.dumps(shortened_rules(self.work))}]\n"
                         "scrape_configs:\n"
                         "  - job_name: node\n"
                         "    static_configs:\n"
                         f"      - targets: ['127.0.0.1:{exporter.port}']\n")
        port = free_local_port()
        prometheus = Server([self.prometheus_program, "--config.file=" + prometheus_config,
                             "--storage.tsdb.path=" + os.path.join(self.work, "data"),
                             f"--web.listen-address=127.0.0.1:{port}"],
                            port, os.path.join(self.work, "prometheus.log"), "/-/ready")
        self.addCleanup(prometheus.stop)
        return exporter

    def test_a_limit_fires_and_resolves_at_the_receiver_and_a_killed_monitor_alone_goes_silent(
            self):
        started = time.monotonic()
        kiln = self.start_monitor("kiln", "--config=" + self.write_kiln_setup(24.0),
                                  board=SCENE_25C)
        furnace = self.start_monitor("furnace")
        exporter = self.start_servers()
        instance = f"127.0.0.1:{exporter.port}"

        # One firing notification for each alarm, on its severity's route, naming the monitor,
        # the thermocouple, its name and its severity; the thermocouple inside its limits fires
        # nothing.
        beyond = "TcmonTemperatureBeyondLimit"
        wait_for(lambda: len(self.receiver.alerts(beyond)) == 2, "the firing notifications",
                 timeout_s=60)
        firing_s = time.monotonic() - started
        [(path, alert)] = self.receiver.alerts(beyond, tc="3")
        self.assertEqual(path, "/pager")
        self.assertEqual(alert["status"], "firing")
        self.assertEqual(alert["labels"], {
            "alertname": beyond, "job": "node", "instance": instance, "monitor": "kiln",
            "module": "1", "tc": "3", "name": "furnace zone 1", "severity": "critical"})
        self.assertEqual(alert["annotations"]["summary"],
                         "tcmon monitor kiln: module 1 thermocouple 3 (furnace zone 1) above its "
                         "high limit")
        [(path, bath)] = self.receiver.alerts(beyond, tc="2")
        self.assertEqual(path, "/mail")
        self.assertEqual(bath["labels"], {
            "alertname": beyond, "job": "node", "instance": instance, "monitor": "kiln",
            "module": "0", "tc": "2", "name": "bath", "severity": "warning"})
        self.assertEqual(bath["annotations"]["summary"],
                         "tcmon monitor kiln: module 0 thermocouple 2 (bath) below its low limit")

        # Restarted with the limit raised: that alert, resolved; the bath's goes on.
        kiln.stop()
        kiln = self.start_monitor("kiln", "--config=" + self.write_kiln_setup(30.0),
                                  board=SCENE_25C, publish=False)
        wait_for(lambda: self.receiver.alerts(beyond, "resolved"), "the resolved notification",
                 timeout_s=60)
        resolved_s = time.monotonic() - started
        [(path, resolved)] = self.receiver.alerts(beyond, "resolved")
        self.assertEqual(path, "/pager")
        self.assertEqual(resolved["labels"], alert["labels"])
        self.assertEqual(resolved["startsAt"], alert["startsAt"])
        self.assertEqual(len(self.receiver.alerts(beyond, "firing")), 2)

        # A monitor killed: the silent alert for it alone, and none for the live one.
        silent = "TcmonMonitorSilent"
        self.assertEqual(self.receiver.alerts(silent), [])
        os.kill(furnace.pid, signal.SIGKILL)
        killed = time.monotonic()
        wait_for(lambda: self.receiver.alerts(silent), "the silent notification",
                 timeout_s=SILENT_AFTER_S + 60)
        self.assertGreater(time.monotonic() - killed, SILENT_AFTER_S - 2)
        silent_s = time.monotonic() - started
        # Over a few evaluations and notification rounds more: still that one alone.
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            self.assertEqual(len(self.receiver.alerts(silent)), 1, self.receiver.alerts(silent))
            time.sleep(0.2)
        [(path, silent_alert)] = self.receiver.alerts(silent)
        self.assertEqual(path, "/pager")
        self.assertEqual(silent_alert["status"], "firing")
        self.assertEqual(silent_alert["labels"], {
            "alertname": silent, "job": "node", "instance": instance, "monitor": "furnace",
            "severity": "critical"})
        self.assertEqual(silent_alert["annotations"]["summary"],
                         "tcmon monitor furnace has gone silent")
        self.assertEqual(len(self.receiver.alerts(beyond)), 3)
        self.assertEqual(furnace.process.wait(timeout=5), -signal.SIGKILL)
        print(f"\nfiring after {firing_s:.1f} s, resolved after {resolved_s:.1f} s, "
              f"silent after {silent_s:.1f} s", file=sys.stderr)


if __name__ == "__main__":
    unittest.main()
