"""The service under a real systemd: a test machine (qemu in software emulation) boots Debian's
kernel and initramfs on a small Debian root file system of its own (made with mmdebstrap, kept in
the build folder for the next run) with systemd as PID 1, installs the built package there and
starts tcmon.service as an administrator does, on the machine's real I/O ports, where no board
answers. tests/vm/systemd_check.sh runs inside and reports "@@ CASE KEY VALUE" lines.

Run as a script (as CTest does), it is skipped (tests/skipping.py) when a tool is missing.
Usage: test_systemd_service.py (BUILD_DIR and CPACK_COMMAND in the environment).
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
from skipping import skipped  # noqa: E402
from machine import parse_reports, run_machine  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
# What the root file system holds beyond apt's own: systemd to boot, and what the package needs.
ROOT_PACKAGES = "systemd,systemd-sysv,libncursesw6,procps"
CHECK_TARGET = """[Unit]
Description=The tcmon service, checked
Requires=basic.target tcmon-check.service
After=basic.target tcmon-check.service
AllowIsolate=yes
"""
CHECK_SERVICE = """[Unit]
Description=Installs the tcmon package and runs its service
After=basic.target
SuccessAction=poweroff-force
FailureAction=poweroff-force

[Service]
Type=oneshot
ExecStart=/usr/local/sbin/tcmon-check
TimeoutStartSec=200s
StandardOutput=tty
StandardError=tty
TTYPath=/dev/ttyS0
"""


def kernel_and_initramfs():
    """The newest kernel in /boot that has its initramfs beside it."""
    for kernel in sorted(glob.glob("/boot/vmlinuz-*"), reverse=True):
        initramfs = kernel.replace("vmlinuz-", "initrd.img-")
        if os.path.exists(initramfs):
            return kernel, initramfs
    return None, None


def missing_prerequisites():
    missing = []
    for tool, package in (("qemu-system-x86_64", "qemu-system-x86"),
                          ("mmdebstrap", "mmdebstrap"), ("mke2fs", "e2fsprogs")):
        if not shutil.which(tool):
            missing.append(f"{tool} (apt-get install {package})")
    kernel, initramfs = kernel_and_initramfs()
    if kernel is None:
        missing.append("a kernel with its initramfs in /boot "
                       "(apt-get install linux-image-amd64 initramfs-tools)")
    elif not os.access(kernel, os.R_OK) or not os.access(initramfs, os.R_OK):
        missing.append(f"read access to {kernel} and {initramfs} (run as root)")
    if os.geteuid() != 0:
        missing.append("root, to make the root file system with its owners")
    for variable in ("BUILD_DIR", "CPACK_COMMAND"):
        if not os.environ.get(variable):
            missing.append(f"${variable}")
    return missing


def root_archive(build_dir):
    """The Debian root file system as a tar archive, made once per build folder."""
    archive = os.path.join(build_dir, "vm-systemd-root.tar")
    if not os.path.exists(archive):
        partial = os.path.join(build_dir, "vm-systemd-root.partial.tar")  # mmdebstrap: by name
        subprocess.run(["mmdebstrap", "--quiet", "--variant=apt", f"--include={ROOT_PACKAGES}",
                        "bookworm", partial], check=True, stdout=subprocess.DEVNULL)
        os.rename(partial, archive)
    return archive


def build_package(build_dir, out):
    subprocess.run([os.environ["CPACK_COMMAND"], "-G", "DEB", "--config",
                    os.path.join(build_dir, "CPackConfig.cmake"), "-B", out],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    packages = glob.glob(os.path.join(out, "*.deb"))
    if len(packages) != 1:
        raise AssertionError(f"expected one package, found {packages}")
    return packages[0]


def build_disk(folder, archive, package):
    """An ext4 image of the root file system with the package and the check in it."""
    root = os.path.join(folder, "root")
    os.makedirs(root)
    subprocess.run(["tar", "-C", root, "-xf", archive], check=True)
    units = os.path.join(root, "etc/systemd/system")
    for name, text in (("tcmon-check.target", CHECK_TARGET),
                       ("tcmon-check.service", CHECK_SERVICE)):
        with open(os.path.join(units, name), "w") as f:
            f.write(text)
    check = os.path.join(root, "usr/local/sbin/tcmon-check")
    os.makedirs(os.path.dirname(check), exist_ok=True)
    shutil.copy(os.path.join(HERE, "systemd_check.sh"), check)
    os.chmod(check, 0o755)
    shutil.copy(package, os.path.join(root, "root/tcmon.deb"))
    # The stand-in alarm command, owned by root and writable by it alone, as the check demands.
    probe = os.path.join(root, "usr/local/bin/tcmon-alarm-probe")
    os.makedirs(os.path.dirname(probe), exist_ok=True)
    shutil.copy(os.path.join(os.environ["BUILD_DIR"], "platform/linux/alarm_command_probe"), probe)
    os.chmod(probe, 0o755)
    with open(os.path.join(root, "etc/hostname"), "w") as f:
        f.write("tcmon-test\n")
    disk = os.path.join(folder, "root.img")
    subprocess.run(["mke2fs", "-q", "-t", "ext4", "-d", root, disk, "1G"], check=True)
    shutil.rmtree(root)
    return disk


def boot(disk):
    kernel, initramfs = kernel_and_initramfs()
    return run_machine(["-m", "1024", "-kernel", kernel, "-initrd", initramfs,
                        "-drive", f"file={disk},if=virtio,format=raw",
                        "-append", "console=ttyS0 root=/dev/vda rw panic=-1 quiet "
                                   "systemd.unit=tcmon-check.target systemd.show_status=0"])


class SystemdServiceTest(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        missing = missing_prerequisites()
        if missing:
            raise unittest.SkipTest("the test machine needs: " + "; ".join(missing))
        build_dir = os.environ["BUILD_DIR"]
        started = time.monotonic()
        archive = root_archive(build_dir)
        with tempfile.TemporaryDirectory() as folder:
            disk = build_disk(folder, archive, build_package(build_dir, folder))
            prepared_s = time.monotonic() - started
            cls.console, cls.boot_s = boot(disk)
        cls.reports = parse_reports(cls.console)
        print(f"\nroot file system and package: {prepared_s:.1f} s, boot to power-off: "
              f"{cls.boot_s:.1f} s", file=sys.stderr)
        if os.environ.get("TCMON_VM_CONSOLE"):
            print(cls.console, file=sys.stderr)

    def facts(self, case):
        self.assertIn(case, self.reports, f"the machine did not report {case}; the end of "
                      f"its console:\n{self.console[-3000:]}")
        return self.reports[case]

    def value(self, case, key):
        facts = self.facts(case)
        self.assertIn(key, facts, f"{case}: no {key} in {facts}")
        return facts[key][0]

    def shown(self, case):
        """The unit's properties that systemctl show gave in case."""
        return dict(line.split("=", 1) for line in self.facts(case).get("show", []))

    def status_field(self, case, field):
        for line in self.facts(case).get("status", []):
            if line.startswith(field + ":"):
                return line.split(":", 1)[1].split()
        self.fail(f"{case}: no {field} in {self.facts(case)}")

    def test_installing_makes_the_user_and_neither_enables_nor_starts(self):
        self.assertEqual(self.value("install", "exit"), "0",
                         "\n".join(self.facts("install").get("dpkg", [])))
        user = self.value("install", "user").split(":")
        self.assertEqual((user[0], user[5], user[6]), ("tcmon", "/nonexistent",
                                                       "/usr/sbin/nologin"), user)
        self.assertEqual(self.value("install", "enabled"), "disabled")
        self.assertEqual(self.value("install", "active"), "inactive")

    def test_systemctl_start_waits_for_readiness_and_the_run_tells_each_pass(self):
        self.assertEqual(self.value("start", "exit"), "0", self.console[-3000:])
        self.assertEqual(self.shown("start")["SubState"], "running")
        running = self.shown("running")
        self.assertEqual(running["ActiveState"], "active")
        # No board answers on the machine's ports.
        self.assertRegex(running["StatusText"], r"^pass \d+: 0 of 12 readings$")
        self.assertEqual(running["WatchdogUSec"], "30s")
        self.assertNotEqual(running["WatchdogTimestampMonotonic"], "0",
                            "systemd saw no WATCHDOG=1")
        self.assertEqual(running["NRestarts"], "0")

    def test_the_service_runs_as_tcmon_with_no_capability_left(self):
        uid = self.value("install", "user").split(":")[2]
        self.assertEqual(self.status_field("running", "Uid"), [uid] * 4)
        # systemd gives the user its own group as the one supplementary group.
        self.assertIn(self.status_field("running", "Groups"), ([], [uid]))
        # The filters of the unit (system calls, architectures, address families) in force.
        self.assertEqual(self.status_field("running", "Seccomp"), ["2"])
        self.assertEqual(self.status_field("running", "NoNewPrivs"), ["1"])
        for capabilities in ("CapEff", "CapPrm", "CapInh", "CapAmb"):
            self.assertEqual(self.status_field("running", capabilities),
                             ["0000000000000000"], capabilities)

    def test_systemctl_stop_ends_it_in_order_with_every_row_whole(self):
        self.assertEqual(self.value("stop", "exit"), "0")
        stopped = self.shown("stop")
        self.assertEqual((stopped["ActiveState"], stopped["Result"]), ("inactive", "success"))
        self.assertGreaterEqual(int(self.value("log", "rows")), 2)
        fields = self.value("log", "last").split(",")
        self.assertEqual(len(fields), 15, fields)
        self.assertEqual(fields[1:], [""] * 14)

    def test_the_boards_notice_is_a_warning_in_the_journal(self):
        lines = self.facts("journal").get("warning", [])
        self.assertTrue(any("does not answer" in line for line in lines),
                        f"warnings {lines}; info {self.facts('journal').get('info')}")

    def test_a_pass_that_hangs_gets_the_service_restarted_by_the_watchdog(self):
        hang = self.shown("hang")
        self.assertEqual(hang["NRestarts"], "1", self.facts("hang"))
        self.assertEqual(hang["ActiveState"], "active")
        self.assertNotEqual(self.value("hang", "new_pid"), self.value("hang", "stopped"))
        self.assertTrue(self.facts("hang").get("journal"), "the journal says nothing of it")

    def test_a_long_pass_interval_keeps_the_watchdog_told(self):
        interval = self.shown("interval")
        self.assertEqual((interval["ActiveState"], interval["NRestarts"]), ("active", "0"),
                         self.facts("interval"))
        self.assertEqual(interval["WatchdogUSec"], "3s")
        self.assertEqual(self.value("interval", "new_rows"), "0", "a pass came before its time")
        self.assertEqual(self.value("interval", "metrics"),
                         'tcmon_interval_seconds{monitor="tcmon"} 300')

    def test_systemctl_reload_takes_a_new_thermocouple_name(self):
        self.assertEqual(self.value("reload", "exit"), "0")
        self.assertIn('name="after reload"', self.value("reload", "info"))
        reloaded = self.shown("reload")
        self.assertEqual((reloaded["ActiveState"], reloaded["NRestarts"]), ("active", "0"))
        self.assertEqual(reloaded["StatusText"],
                         "set-up read again from /etc/tcmon/tcmon.toml: in use from the next pass")
        self.assertIn("tcmon: set-up read again from /etc/tcmon/tcmon.toml: in use from the "
                      "next pass",
                      self.facts("reload").get("journal", []))

    # The set-up file's alarm command run by the service, inside its sandbox.

    def report(self):
        return self.facts("alarm").get("report", [])

    def test_the_command_runs_as_tcmon_with_no_capability_and_no_port(self):
        self.assertEqual(self.value("alarm", "start_exit"), "0", self.console[-3000:])
        report = self.report()
        self.assertTrue(report, f"the command wrote no report; {self.facts('alarm')}")
        uid = self.value("install", "user").split(":")[2]
        self.assertIn(f"uid={uid} {uid}", report)
        for capabilities in ("CapEff", "CapPrm", "CapInh", "CapAmb"):
            self.assertIn(f"{capabilities}:\t0000000000000000", report)
        self.assertIn("port_read_signal=11", report)
        for line in ("env=TCMON_EVENT=begin", "env=TCMON_THERMOCOUPLE=1.3",
                     "env=TCMON_NAME=furnace zone 1", "env=TCMON_KIND=high",
                     "env=TCMON_VALUE_C=25.0", "env=TCMON_LIMIT_C=20.0", "fd=0 /dev/null",
                     "group_leader=1"):
            self.assertIn(line, report)
        self.assertFalse([line for line in report
                          if line.startswith(("env=NOTIFY_SOCKET", "env=WATCHDOG_"))])

    def test_stop_is_not_held_up_by_the_command(self):
        self.assertEqual(self.value("alarm", "stop_exit"), "0")
        self.assertEqual(self.shown("alarm")["Result"], "success")
        # systemd's SIGTERM reaches the whole control group, the hanging command too; else
        # tcmon's own end would stop it within 6 s. Either way well inside the stop timeout,
        # and the journal says how the command ended.
        self.assertLess(float(self.value("alarm", "stop_s")), 15.0)
        self.assertTrue([line for line in self.facts("alarm").get("journal", []) if line in (
            "tcmon: alarm command for TC 1.3 (begin) ended by signal 15",
            "tcmon: alarm command for TC 1.3 (begin) stopped at the end of the run")],
            self.facts("alarm").get("journal"))


def main():
    missing = missing_prerequisites()
    if missing:
        return skipped("the test machine needs: " + "; ".join(missing))
    result = unittest.main(exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
