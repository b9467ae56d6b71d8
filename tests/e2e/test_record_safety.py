"""End-to-end tests of tcmon's record against a hostile local user and a careless lab: links and
FIFOs planted beside the log and the metrics file, a second monitor on the same files, a record
that cannot be written, a file-size limit, and paths that are not files."""

import os
import pwd
import shutil
import stat
import subprocess
import tempfile
import time
import unittest

from tmux_session import TmuxSession, binary, run_user_ids, wait_for

TCMON = binary("tcmon")
HEADER = ("time,m0_cj_c,m0_tc1_c,m0_tc2_c,m0_tc3_c,m0_tc4_c,m0_tc5_c,m0_tc6_c,"
          "m1_cj_c,m1_tc1_c,m1_tc2_c,m1_tc3_c,m1_tc4_c,m1_tc5_c,m1_tc6_c")
SECRET = b"the victim's secret\n"


def monitor_environment():
    environment = {k: v for k, v in os.environ.items() if k not in ("SUDO_UID", "SUDO_GID")}
    environment.update({"TERM": "screen", "LANG": "C.UTF-8"})
    return environment


class RecordFolder(unittest.TestCase):
    """A folder anyone may write in, as a shared lab folder is, and a victim's file in it that
    the user the monitor runs as could write: 0600, theirs."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tcmon-safety-")
        os.chmod(self.folder, 0o777)
        self.victim = self.path("victim")
        with open(self.victim, "wb") as victim:
            victim.write(SECRET)
        uid, gid = run_user_ids()
        os.chown(self.victim, uid, gid)
        os.chmod(self.victim, 0o600)

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def run_one_pass(self, *args, timeout_s=30, shell_prefix=""):
        """One pass (standard input at its end), standard output discarded."""
        argv = [TCMON, "--board=sim:3=55032,19=55032", *args]
        if shell_prefix:
            argv = ["sh", "-c", shell_prefix + ' exec "$@"', "sh", *argv]
        return subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, env=monitor_environment(),
                              cwd=self.folder, timeout=timeout_s)

    def assert_victim_unchanged(self):
        with open(self.victim, "rb") as victim:
            self.assertEqual(victim.read(), SECRET)
        self.assertEqual(stat.S_IMODE(os.lstat(self.victim).st_mode), 0o600)

    def error_lines(self, result):
        return result.stderr.decode(errors="replace").splitlines()


class PlantedLinksAndFifos(RecordFolder):
    def test_each_attack_leaves_the_victims_file_alone_and_start_up_never_hangs(self):
        def link(name, target):
            os.symlink(target, self.path(name))

        def fifo(name):
            os.mkfifo(self.path(name))
            os.chmod(self.path(name), 0o666)

        refused_link = "tcmon: the log {} is a symbolic link, which the log does not follow"
        attacks = [
            # (what, plant, arguments, exit status, the one line on standard error or None)
            ("a link at the metrics file's old temporary name",
             lambda: link(".x.prom.tmp", self.victim), ["--metrics=x.prom"], 0, None),
            ("a FIFO at the metrics file's old temporary name",
             lambda: fifo(".x.prom.tmp"), ["--metrics=x.prom"], 0, None),
            ("a link at the metrics file itself",
             lambda: link("x.prom", self.victim), ["--metrics=x.prom"], 0, None),
            ("a link at the metrics file's lock",
             lambda: link(".x.prom.lock", self.victim), ["--metrics=x.prom"], 1,
             "tcmon: cannot lock the metrics file x.prom (.x.prom.lock): Too many levels of "
             "symbolic links"),
            ("a FIFO at the metrics file's lock",
             lambda: fifo(".x.prom.lock"), ["--metrics=x.prom"], 1,
             "tcmon: cannot lock the metrics file x.prom (.x.prom.lock): Invalid argument"),
            ("a link to the victim at the log",
             lambda: link("log.csv", self.victim), ["--log=log.csv"], 1,
             refused_link.format("log.csv")),
            ("a dangling link at the log",
             lambda: link("log.csv", self.path("made-by-the-link.csv")), ["--log=log.csv"], 1,
             refused_link.format("log.csv")),
            ("a FIFO nothing reads at the log",
             lambda: fifo("log.csv"), ["--log=log.csv"], 1,
             "tcmon: the log log.csv is a FIFO that nothing reads"),
        ]
        for what, plant, arguments, status, line in attacks:
            with self.subTest(what):
                for name in os.listdir(self.folder):
                    if name != "victim":
                        os.unlink(self.path(name))
                plant()
                # A hang at start-up shows as the timeout.
                result = self.run_one_pass(*arguments, timeout_s=15)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertEqual(self.error_lines(result), [line] if line else [])
                self.assert_victim_unchanged()
                self.assertFalse(os.path.lexists(self.path("made-by-the-link.csv")))
                if status == 0:
                    metrics = self.path("x.prom")
                    self.assertTrue(stat.S_ISREG(os.lstat(metrics).st_mode))
                    self.assertEqual(stat.S_IMODE(os.lstat(metrics).st_mode), 0o644)
                    with open(metrics) as text:
                        self.assertIn('tcmon_passes_total{monitor="x"} 1\n', text.read())
                    leftovers = [n for n in os.listdir(self.folder) if n.endswith(".tmp")
                                 and n != ".x.prom.tmp"]
                    self.assertEqual(leftovers, [])


class OneWriterPerFile(RecordFolder):
    def test_a_second_monitor_on_the_same_log_or_metrics_file_is_refused(self):
        with TmuxSession(f"{TCMON} --board=sim --log={self.path('log.csv')} "
                         f"--metrics={self.path('x.prom')}") as tmux:
            deadline = time.monotonic() + 15
            while not os.path.exists(self.path("x.prom")):
                self.assertLess(time.monotonic(), deadline, "the first monitor wrote no metrics")
                time.sleep(0.05)
            for arguments, line in (
                    (["--log=log.csv"],
                     "tcmon: the log log.csv is already being written by another monitor"),
                    (["--metrics=x.prom"],
                     "tcmon: the metrics file x.prom is already being written by another "
                     "monitor (it holds .x.prom.lock)")):
                with self.subTest(arguments[0]):
                    result = self.run_one_pass(*arguments)
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(self.error_lines(result), [line])
            tmux.send("Escape")
            self.assertEqual(tmux.wait_for_exit(), 0)
        with open(self.path("log.csv")) as log:
            lines = log.read().splitlines()
        self.assertEqual([n for n, line in enumerate(lines) if line == HEADER], [0],
                         "one header")
        # The lock file stays, empty, for the next monitor.
        self.assertEqual(os.path.getsize(self.path(".x.prom.lock")), 0)

    def test_the_log_and_the_metrics_file_may_not_be_one_file(self):
        with open(self.path("run.csv"), "w") as existing:
            existing.write(HEADER + "\n")
        os.chmod(self.path("run.csv"), 0o666)
        for log, metrics, shown in (("new.csv", "./new.csv", "./new.csv"),
                                    ("run.csv", self.path("run.csv"), self.path("run.csv"))):
            with self.subTest(log=log):
                result = self.run_one_pass("--log=" + log, "--metrics=" + metrics)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(self.error_lines(result),
                                 [f"tcmon: --log and --metrics name the same file {shown}"])
        with open(self.path("run.csv")) as log:
            self.assertEqual(log.read(), HEADER + "\n")


class BadPaths(RecordFolder):
    def test_a_folder_as_metrics_file_is_refused_and_paths_are_shown_escaped(self):
        os.mkdir(self.path("sub"))
        cases = [
            (["--metrics=."], "tcmon: the metrics file . is a folder: name a file in it"),
            (["--metrics=sub/"], "tcmon: the metrics file sub/ is a folder: name a file in it"),
            (["--metrics=sub"], "tcmon: the metrics file sub is a folder: name a file in it"),
            (["--log=/x/\x1b]0;pwned\x07.csv"],
             "tcmon: cannot open the log /x/\\x1b]0;pwned\\x07.csv: No such file or directory"),
        ]
        for arguments, line in cases:
            with self.subTest(arguments[0]):
                result = self.run_one_pass(*arguments)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(self.error_lines(result), [line])
                self.assertNotIn(b"\x1b", result.stderr)
                self.assertNotIn(b"\x07", result.stderr)
        self.assertEqual(sorted(os.listdir(self.path("sub"))), [])


class ARecordThatFailed(RecordFolder):
    def test_a_one_pass_run_whose_record_failed_says_so_and_exits_1(self):
        # The writer may fail the write before the pass's notice is taken or after: its notice
        # line may come first, or not at all; the end's line always ends the output.
        cases = [
            (["--log=/dev/full"], "", "tcmon: Log file: write failed (No space left on device)",
             "tcmon: 1 row never reached the log (1 at the end)"),
            # The folder takes the metrics file's temporary file, but no byte may be written.
            (["--metrics=x.prom"], "ulimit -f 0;", "tcmon: Metrics file: write failed (File too large)",
             "tcmon: the metrics file does not show the last pass (File too large)"),
        ]
        for arguments, prefix, notice, end_line in cases:
            with self.subTest(arguments[0]):
                result = self.run_one_pass(*arguments, shell_prefix=prefix)
                self.assertEqual(result.returncode, 1)
                self.assertIn(self.error_lines(result), ([end_line], [notice, end_line]))

    def test_a_file_size_limit_fails_the_write_without_killing_the_monitor(self):
        # 512-byte blocks in sh's ulimit: the limit falls inside the next row.
        earlier = HEADER + "\n" + ("2026-01-02T03:04:05.678+00:00" + ",25.00" * 14 + "\n") * 3
        self.assertLess(len(earlier), 512)
        with open(self.path("log.csv"), "w") as log:
            log.write(earlier)
        os.chown(self.path("log.csv"), *run_user_ids())
        result = self.run_one_pass("--log=log.csv", shell_prefix="ulimit -f 1;")
        self.assertEqual(result.returncode, 1, "not 153, killed by SIGXFSZ")
        # The writer's notices of the failed writes may come before the end's lines, or not at
        # all; the new history's entry is larger than the limit too.
        lines = self.error_lines(result)
        self.assertEqual(lines[-2:], [
            "tcmon: 1 row never reached the log (1 at the end)",
            "tcmon: the set-up history does not hold the run's set-up (File too large)"])
        self.assertLessEqual(set(lines[:-2]), {
            "tcmon: Log file: write failed (File too large)",
            "tcmon: Set-up history: write failed (File too large)"})
        with open(self.path("log.csv")) as log:
            self.assertEqual(log.read(), earlier, "no half row left")

    def test_a_history_entry_that_cannot_be_written_holds_back_no_row(self):
        # Long names make the history's entry larger than the limit (1024 bytes), which the
        # header and a row are not.
        with open(self.path("lab.toml"), "w") as setup:
            for module in (0, 1):
                for tc in range(1, 7):
                    setup.write(f'[thermocouple."{module}.{tc}"]\nname = "{"z" * 40}"\n')
        result = self.run_one_pass("--config=lab.toml", "--log=log.csv",
                                   shell_prefix="ulimit -f 2;")
        self.assertEqual(result.returncode, 1, result.stderr)
        lines = self.error_lines(result)
        self.assertEqual(lines[-1:], [
            "tcmon: the set-up history does not hold the run's set-up (File too large)"])
        self.assertLessEqual(set(lines[:-1]),
                             {"tcmon: Set-up history: write failed (File too large)"})
        with open(self.path("log.csv")) as log:
            rows = log.read().splitlines()
        self.assertEqual(rows[0], HEADER)
        self.assertEqual(len(rows), 2, "the pass's row reached the log")
        self.assertEqual(os.path.getsize(self.path("log.csv.setup")), 0, "no part of an entry")

    def test_rows_lost_over_a_run_are_counted_at_its_end_by_key_and_by_signal(self):
        for end in ("key", "signal"):
            with self.subTest(end):
                with TmuxSession(f"{TCMON} --board=sim:3=55032 --log=/dev/full >out 2>err",
                                 env={}) as tmux:
                    err_path = os.path.join(tmux.workdir, "err")
                    out_path = os.path.join(tmux.workdir, "out")

                    def passes_shown():
                        # Each pass writes its twelve temperatures, one point each, on
                        # standard output; the fixed texts have none.
                        with open(out_path, "rb") as out:
                            return out.read().count(b".") // 12

                    wait_for(lambda: os.path.exists(err_path) and os.path.getsize(err_path) > 0,
                             "a line on standard error")
                    first_passes = passes_shown()
                    # A few more passes, each row lost.
                    wait_for(lambda: passes_shown() >= first_passes + 3, "three passes more")
                    if end == "key":
                        tmux.send("Escape")
                    else:
                        os.kill(tmux.child_pid("tcmon"), 15)
                    status = tmux.wait_for_exit(timeout_s=10)
                    with open(err_path) as err:
                        # The shell may add its own "Terminated" for the signal.
                        lines = [l for l in err.read().splitlines() if l != "Terminated"]
                self.assertEqual(status, 1 if end == "key" else 128 + 15)
                self.assertEqual(lines[0], "tcmon: Log file: write failed (No space left on device)")
                self.assertEqual(len(lines), 2, lines)
                self.assertRegex(lines[1],
                                 r"^tcmon: ([2-9]|\d\d+) rows never reached the log "
                                 r"\(\d+ at the end\)$")


if __name__ == "__main__":
    unittest.main()


# A user who is neither root nor the run's user, with no name: a lab member who may read the
# record.
READER_UID = 54321
HOLD_LOCKS = r"""
import fcntl, os, sys
held = []
for path in sys.argv[1:]:
    try:
        fd = os.open(path, os.O_RDONLY)
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        held.append(path)
    except OSError:
        pass
print(" ".join(held), flush=True)
sys.stdin.read()
"""


@unittest.skipUnless(os.geteuid() == 0, "needs root: the files of other users")
class OtherUsers(RecordFolder):
    def as_reader(self):
        os.setgid(READER_UID)
        os.setuid(READER_UID)

    def test_a_reader_that_locks_every_record_file_holds_no_monitor_off(self):
        arguments = ["--log=t.csv", "--metrics=t.prom"]
        self.assertEqual(self.run_one_pass(*arguments).returncode, 0)
        names = ["t.csv", "t.csv.setup", "t.prom", ".t.csv.lock", ".t.prom.lock"]
        # The system's Python: the test's own may lie in a folder only root may enter.
        reader = subprocess.Popen(["/usr/bin/python3", "-c", HOLD_LOCKS, *names], cwd=self.folder,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  preexec_fn=self.as_reader)
        try:
            held = reader.stdout.readline().decode().split()
            result = self.run_one_pass(*arguments)
            self.assertEqual(self.error_lines(result), [])
            self.assertEqual(result.returncode, 0)
        finally:
            reader.stdin.close()
            reader.wait(timeout=10)
        # What others may read they may lock; the lock files they cannot open.
        self.assertEqual(held, ["t.csv", "t.csv.setup", "t.prom"])
        for lock in (".t.csv.lock", ".t.prom.lock"):
            self.assertEqual(stat.S_IMODE(os.lstat(self.path(lock)).st_mode), 0o600)

    def test_lock_files_are_narrowed_or_refused_by_their_owner(self):
        uid, gid = run_user_ids()
        run_user = pwd.getpwuid(uid).pw_name
        for name, owner in ((".old.prom.lock", uid), (".theirs.prom.lock", READER_UID)):
            with open(self.path(name), "w"):
                pass
            os.chown(self.path(name), owner, gid)
            os.chmod(self.path(name), 0o644)
        self.assertEqual(self.run_one_pass("--metrics=old.prom").returncode, 0)
        self.assertEqual(stat.S_IMODE(os.lstat(self.path(".old.prom.lock")).st_mode), 0o600)
        result = self.run_one_pass("--metrics=theirs.prom")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(self.error_lines(result), [
            f"tcmon: the lock file .theirs.prom.lock belongs to user {READER_UID}, not to the "
            f"run's user {run_user}"])
        self.assertFalse(os.path.exists(self.path("theirs.prom")))

    def test_a_record_file_of_another_user_is_neither_appended_to_nor_replaced(self):
        uid, _ = run_user_ids()
        run_user = pwd.getpwuid(uid).pw_name
        # Root's own files, writable by all, as a careless lab leaves them.
        for name, text in (("l.csv", HEADER + "\n"), ("h.csv.setup", ""), ("m.prom", "old\n")):
            with open(self.path(name), "w") as file:
                file.write(text)
            os.chmod(self.path(name), 0o666)
        cases = [
            (["--log=l.csv"], "the log l.csv"),
            (["--log=h.csv"], "the set-up history h.csv.setup"),
            (["--metrics=m.prom"], "the metrics file m.prom"),
        ]
        for arguments, what in cases:
            with self.subTest(what):
                result = self.run_one_pass(*arguments)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(self.error_lines(result), [
                    f"tcmon: {what} belongs to user root, not to the run's user {run_user}"])
        with open(self.path("l.csv")) as log:
            self.assertEqual(log.read(), HEADER + "\n")
        with open(self.path("m.prom")) as metrics:
            self.assertEqual(metrics.read(), "old\n")
        self.assertFalse(os.path.exists(self.path("h.csv")), "the refused start's log removed")
        # A device is no record file of anyone's: it stays a log.
        self.assertEqual(self.run_one_pass("--log=/dev/null").returncode, 0)


class EveryFileItsOwn(RecordFolder):
    def test_no_file_the_run_writes_is_another_of_its_files(self):
        cases = [
            (["--log=a.csv", "--metrics=a.csv.setup"],
             "tcmon: the set-up history of --log and --metrics name the same file a.csv.setup"),
            (["--log=.m.prom.lock", "--metrics=m.prom"],
             "tcmon: --log and the lock file of --metrics name the same file .m.prom.lock"),
            (["--log=b.csv", "--metrics=.b.csv.lock"],
             "tcmon: the lock file of --log and --metrics name the same file .b.csv.lock"),
        ]
        for arguments, line in cases:
            with self.subTest(arguments[1]):
                result = self.run_one_pass(*arguments)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(self.error_lines(result), [line])
        self.assertEqual(sorted(os.listdir(self.folder)), ["victim"], "nothing made")

    def test_a_refused_start_removes_the_log_and_history_it_made(self):
        result = self.run_one_pass("--log=new.csv", "--metrics=/proc/x.prom")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(sorted(os.listdir(self.folder)), [".new.csv.lock", "victim"])

    def test_the_set_up_files_log_and_metrics_may_not_be_one_file_even_for_check(self):
        with open(self.path("lab.toml"), "w") as setup:
            setup.write(f'log = "{self.path("a.csv")}"\nmetrics = "{self.path("a.csv")}"\n')
        line = f"tcmon: lab.toml: log and metrics name the same file {self.path('a.csv')}"
        for extra in (["--check"], []):
            with self.subTest(extra):
                result = self.run_one_pass("--config=lab.toml", *extra)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(self.error_lines(result), [line])

    def test_a_fifo_as_the_history_is_refused_as_a_fifo_as_the_log_is(self):
        os.mkfifo(self.path("f.csv.setup"))
        os.chmod(self.path("f.csv.setup"), 0o666)
        result = self.run_one_pass("--log=f.csv")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(self.error_lines(result),
                         ["tcmon: the set-up history f.csv.setup is a FIFO that nothing reads"])
