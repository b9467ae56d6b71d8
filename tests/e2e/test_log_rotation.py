"""End-to-end tests of the log under the real logrotate (Debian's package) driving a running
headless tcmon: the shipped rotation file (rename rotation, nocreate, compress with
delaycompress, no postrotate script), and copytruncate. logrotate gets its own state file and
a folder that only the user the monitor runs as can write, as it requires."""

import csv
import glob
import grp
import gzip
import io
import os
import pwd
import re
import shutil
import signal
import subprocess
import tempfile
import unittest
from datetime import datetime

from program_texts import LOG_HEADER, SCENE_25C
from tmux_session import binary, run_user_ids, wait_for

TCMON = binary("tcmon")
SHIPPED = os.path.join(os.path.dirname(__file__), "..", "..", "packaging", "logrotate", "tcmon")
LOGROTATE = shutil.which("logrotate") or shutil.which("logrotate", path="/usr/sbin:/sbin")


def name_of_group(gid):
    try:
        return grp.getgrgid(gid).gr_name
    except KeyError:
        return str(gid)


class Rotation(unittest.TestCase):
    plain_build_only = True

    def setUp(self):
        if LOGROTATE is None:
            message = "logrotate is not installed (apt-get install logrotate)"
            if os.environ.get("CI") == "true":
                self.fail(message)
            self.skipTest(message)
        self.top = tempfile.mkdtemp(prefix="tcmon-rotation-")
        self.addCleanup(shutil.rmtree, self.top, ignore_errors=True)
        os.chmod(self.top, 0o755)
        uid, gid = run_user_ids()
        self.folder = os.path.join(self.top, "state")
        os.mkdir(self.folder, 0o755)
        os.chown(self.folder, uid, gid)  # only the monitor's user writes here
        self.log = os.path.join(self.folder, "tcmon.csv")
        self.su = f"su {pwd.getpwuid(uid).pw_name} {name_of_group(gid)}"

    def config(self, method_line=None):
        """The shipped file for this folder, as the monitor's user; method_line in place of
        nocreate when given."""
        with open(SHIPPED) as shipped:
            text = shipped.read()
        self.assertIn("/var/lib/tcmon/*.csv {", text)
        self.assertRegex(text, r"\n\s*su tcmon tcmon\n")
        for directive in ("nocreate", "compress", "delaycompress"):
            self.assertRegex(text, rf"\n\s*{directive}\n")
        self.assertNotRegex(text, r"\n\s*postrotate")
        text = text.replace("/var/lib/tcmon/", self.folder + "/")
        text = re.sub(r"\n(\s*)su tcmon tcmon\n", rf"\n\1{self.su}\n", text)
        if method_line:
            text = re.sub(r"\n(\s*)nocreate\n", rf"\n\1{method_line}\n", text)
        path = os.path.join(self.top, "tcmon.logrotate")
        with open(path, "w") as config:
            config.write(text)
        os.chmod(path, 0o644)
        return path

    def rotate(self, config):
        result = subprocess.run([LOGROTATE, "--force", "--state",
                                 os.path.join(self.top, "logrotate.state"), config],
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")

    def start(self):
        environment = {k: v for k, v in os.environ.items()
                       if k not in ("TERM", "SUDO_UID", "SUDO_GID")}
        environment["TZ"] = "UTC"
        process = subprocess.Popen([TCMON, "--board=" + SCENE_25C, "--headless",
                                    "--log=" + self.log],
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, env=environment,
                                   start_new_session=True)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        return process

    def rows_in(self, path):
        if not os.path.exists(path):
            return 0
        with open(path, "rb") as log:
            return max(log.read().count(b"\n") - 1, 0)

    def wait_for_rows(self, count, process):
        wait_for(lambda: self.rows_in(self.log) >= count or process.poll() is not None,
                 f"{count} rows in the live log", timeout_s=30)
        self.assertIsNone(process.poll(), "the monitor ended")

    def end(self, process):
        process.send_signal(signal.SIGTERM)
        _, error = process.communicate(timeout=20)
        self.assertEqual(process.returncode, -signal.SIGTERM)
        self.assertEqual(error, b"")

    def check_whole_log(self, data, name):
        """The file as CSV: the header first, every row whole. Gives the rows' times."""
        self.assertNotIn(b"\0", data, name)
        self.assertTrue(data.endswith(b"\n"), f"{name} ends inside a row")
        rows = list(csv.reader(io.StringIO(data.decode())))
        self.assertEqual(",".join(rows[0]), LOG_HEADER, f"{name} starts with the header")
        for row in rows[1:]:
            self.assertEqual(len(row), 15, f"a cut row in {name}: {row}")
            self.assertEqual(row[2:8], ["25.00"] * 6, name)
        return [datetime.fromisoformat(row[0]) for row in rows[1:]]

    def test_rename_rotation_keeps_every_pass_once_in_order(self):
        config = self.config()
        process = self.start()
        for rotation in range(3):
            self.wait_for_rows(3, process)
            self.rotate(config)
            # The monitor makes the new file itself, with the header, at its next row.
            wait_for(lambda: self.rows_in(self.log) >= 1 or process.poll() is not None,
                     "the new live log")
        self.wait_for_rows(2, process)
        self.end(process)

        names = sorted(os.listdir(self.folder))
        # The set-up history beside the log is left alone by the rotation: one history for the
        # live log and the rotated ones, its one entry from the first row.
        self.assertEqual(names, [".tcmon.csv.lock", "tcmon.csv", "tcmon.csv.1", "tcmon.csv.2.gz",
                                 "tcmon.csv.3.gz", "tcmon.csv.setup"])
        with open(os.path.join(self.folder, "tcmon.csv.setup")) as history:
            self.assertEqual(history.read().count("[[setup]]"), 1)
        times = []
        for name in ("tcmon.csv.3.gz", "tcmon.csv.2.gz", "tcmon.csv.1", "tcmon.csv"):
            path = os.path.join(self.folder, name)
            opener = gzip.open if name.endswith(".gz") else open
            with opener(path, "rb") as file:
                file_times = self.check_whole_log(file.read(), name)
            self.assertGreater(len(file_times), 0, f"{name} holds no pass")
            times += file_times
        self.assertEqual(times, sorted(set(times)), "each pass once, in order")
        # No pass lost: consecutive rows as far apart as the passes are.
        gaps = [(b - a).total_seconds() for a, b in zip(times, times[1:])]
        usual = sorted(gaps)[len(gaps) // 2]
        self.assertLess(max(gaps), 1.5 * usual, f"a pass missing among gaps {gaps}")

    def test_copytruncate_leaves_a_live_log_with_its_header_and_no_cut_row(self):
        config = self.config("copytruncate")
        process = self.start()
        for rotation in range(3):
            self.wait_for_rows(3, process)
            self.rotate(config)
        self.wait_for_rows(2, process)
        self.end(process)
        with open(self.log, "rb") as live:
            self.check_whole_log(live.read(), "the live log")
        with open(os.path.join(self.folder, "tcmon.csv.1"), "rb") as copied:
            self.check_whole_log(copied.read(), "the copy")
        self.assertEqual(len(glob.glob(os.path.join(self.folder, "tcmon.csv.*.gz"))), 2)


if __name__ == "__main__":
    unittest.main()
