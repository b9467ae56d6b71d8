"""The programs on a real kernel: a test machine (qemu in software emulation) boots Debian's
kernel with a small initramfs of busybox, the built programs and their libraries, and runs them
on the real I/O ports, where ioperm works and every port reads 0xFF as on a PC with no board.

The machine is booted once; tests/vm/guest_init.sh reports what it saw as "@@ CASE KEY VALUE"
lines on the serial console, and the tests below judge those facts.

Run as a script (as CTest does), it is skipped (tests/skipping.py) when qemu, the kernel or
busybox is missing.
"""
import base64
import csv
import glob
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
from skipping import skipped  # noqa: E402
from machine import parse_reports, run_machine  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

PROGRAMS = {  # name in the machine's /bin: environment variable with the built binary
    "tcmon": "TCMON_BIN",
    "adcview": "ADCVIEW_BIN",
    "port_fault_probe": "PROBE_BIN",
    "alarm_command_probe": "ALARM_COMMAND_PROBE_BIN",
    "run_as": "RUN_AS_BIN",
    "set_file_capability": "SET_FILE_CAPABILITY_BIN",
    "comedi_output": "COMEDI_OUTPUT_BIN",
    "smbus_write_word": "SMBUS_WRITE_WORD_BIN",
    "on_terminal": "ON_TERMINAL_BIN",
}
# Copied in when their variable is set, to be run by hand: the comedi and IIO benchmarks
# (COMEDI_BENCH_BIN=build/bench/comedi_bench, IIO_BENCH_BIN=build/bench/iio_bench), whose lines
# the machine reports as comedi_bench and iio_bench.
OPTIONAL_PROGRAMS = {"comedi_bench": "COMEDI_BENCH_BIN", "iio_bench": "IIO_BENCH_BIN"}
TERMINAL_TYPES = ("linux", "vt100", "xterm", "dumb")
UNIT = os.path.join(HERE, "..", "..", "packaging", "debian", "tcmon.service")
SETPRIV = "/usr/bin/setpriv"  # util-linux's: ambient capabilities and the bounding set
SERVICE_UID = 999  # the tcmon user, as the package's sysusers.d file makes it
SERVICE_STATE = "/var/lib/tcmon"
SETUP_EXAMPLE = os.path.join(HERE, "..", "..", "packaging", "tcmon.toml")
# What a lab adds in /etc/default/tcmon: the metrics beside the log.
SERVICE_OPTIONS = f"--metrics={SERVICE_STATE}/tcmon.prom"


def newest_kernel():
    kernels = sorted(glob.glob("/boot/vmlinuz-*"))
    return kernels[-1] if kernels else None


def missing_prerequisites():
    """What the machine cannot be built or booted without, as one line each."""
    missing = []
    if not shutil.which("qemu-system-x86_64"):
        missing.append("qemu-system-x86_64 (apt-get install qemu-system-x86)")
    kernel = newest_kernel()
    if kernel is None:
        missing.append("a kernel in /boot/vmlinuz-* (apt-get install linux-image-amd64)")
    elif not os.access(kernel, os.R_OK):
        missing.append(f"read access to {kernel} (run as root)")
    tools = [tool for tool in ("cpio", "ldd", "file") if not shutil.which(tool)]
    missing += [f"{tool} (apt-get install cpio libc-bin file)" for tool in tools]
    if "file" not in tools and (not os.path.exists("/bin/busybox") or b"statically linked" not in
                                subprocess.run(["file", "-L", "/bin/busybox"],
                                               capture_output=True).stdout):
        missing.append("a static /bin/busybox (apt-get install busybox-static)")
    if not os.access(SETPRIV, os.X_OK):
        missing.append(f"{SETPRIV} (apt-get install util-linux)")
    for program, variable in PROGRAMS.items():
        if not os.environ.get(variable):
            missing.append(f"the built {program} in ${variable}")
    return missing


def service_command():
    """The unit's ExecStart, as systemd runs it with SERVICE_OPTIONS in TCMON_OPTIONS, with the
    machine's /bin/tcmon in place of the package's /usr/bin/tcmon."""
    with open(UNIT) as f:
        command = re.search(r"^ExecStart=(.*)$", f.read(), re.MULTILINE).group(1)
    words = command.replace("$TCMON_OPTIONS", SERVICE_OPTIONS).split()
    if words[0] != "/usr/bin/tcmon":
        raise AssertionError(f"the unit runs {words[0]}, not /usr/bin/tcmon")
    return " ".join(["/bin/tcmon"] + words[1:])


def kernel_modules(relatives):
    """The booted kernel's modules at those paths under kernel/drivers, as (name, path) pairs;
    none when one of them is missing."""
    kernel = newest_kernel()
    if kernel is None:
        return []
    folder = f"/lib/modules/{os.path.basename(kernel)[len('vmlinuz-'):]}/kernel/drivers"
    found = []
    for relative in relatives:
        candidates = [os.path.join(folder, relative + suffix) for suffix in ("", ".xz", ".zst")]
        existing = [path for path in candidates if os.path.exists(path)]
        if not existing:
            return []
        found.append((os.path.basename(relative), existing[0]))
    return found


def comedi_modules():
    """The comedi core and its simulated board."""
    return kernel_modules(("comedi/comedi.ko", "comedi/drivers/comedi_test.ko"))


def iio_modules():
    """The I2C stub with its character devices, the IIO core with its buffers, and the driver of
    the converters on the stub."""
    return kernel_modules(("i2c/i2c-stub.ko", "i2c/i2c-dev.ko", "iio/industrialio.ko",
                           "iio/buffer/kfifo_buf.ko", "iio/buffer/industrialio-triggered-buffer.ko",
                           "iio/adc/ti-ads1015.ko"))


def copy_module(root, folder, name, source):
    """A kernel module into the machine's /lib/FOLDER, uncompressed (busybox insmod reads only
    plain modules)."""
    destination = os.path.join(root, "lib", folder, name)
    os.makedirs(os.path.dirname(destination), exist_ok=True)
    if source.endswith(".xz"):
        with open(destination, "wb") as out:
            subprocess.run(["xz", "-dc", source], stdout=out, check=True)
    elif source.endswith(".zst"):
        with open(destination, "wb") as out:
            subprocess.run(["zstd", "-dc", source], stdout=out, check=True)
    else:
        shutil.copy(source, destination)


def shared_libraries(binary):
    """The files the dynamic loader maps for binary, its own loader included."""
    listing = subprocess.run(["ldd", binary], capture_output=True, text=True).stdout
    libraries = []
    for line in listing.splitlines():
        words = line.split()
        if "=>" in words and len(words) > words.index("=>") + 1:
            path = words[words.index("=>") + 1]
        elif words and words[0].startswith("/"):
            path = words[0]
        else:
            continue
        if os.path.isabs(path):
            libraries.append(path)
    return libraries


def copy_into(root, source, target=None):
    """Copies source (following links) to the same path, or target, inside root."""
    destination = os.path.join(root, (target or source).lstrip("/"))
    os.makedirs(os.path.dirname(destination), exist_ok=True)
    shutil.copy(source, destination)
    return destination


def build_initramfs(folder):
    root = os.path.join(folder, "root")
    for sub in ("bin", "dev", "proc", "sys", "tmp", "etc"):
        os.makedirs(os.path.join(root, sub), exist_ok=True)
    copy_into(root, "/bin/busybox", "/bin/busybox")
    os.symlink("busybox", os.path.join(root, "bin/sh"))
    libraries = set()
    for program, variable in list(PROGRAMS.items()) + list(OPTIONAL_PROGRAMS.items()):
        if variable not in PROGRAMS.values() and not os.environ.get(variable):
            continue
        copy_into(root, os.environ[variable], "/bin/" + program)
        libraries.update(shared_libraries(os.environ[variable]))
    copy_into(root, SETPRIV)
    libraries.update(shared_libraries(SETPRIV))
    with open(os.path.join(root, "etc/service_command"), "w") as f:
        f.write(service_command() + "\n")
    # The set-up file the unit names, as the package installs it.
    copy_into(root, SETUP_EXAMPLE, "/etc/tcmon/tcmon.toml")
    for library in libraries:
        copy_into(root, library)
    for name, source in comedi_modules():
        copy_module(root, "comedi", name, source)
    for name, source in iio_modules():
        copy_module(root, "iio", name, source)
    for terminal in TERMINAL_TYPES:
        for entry in glob.glob(f"/usr/share/terminfo/{terminal[0]}/{terminal}") + glob.glob(
                f"/lib/terminfo/{terminal[0]}/{terminal}"):
            copy_into(root, entry, f"/usr/share/terminfo/{terminal[0]}/{terminal}")
    with open(os.path.join(root, "etc/passwd"), "w") as f:
        f.write("root:x:0:0:root:/:/bin/sh\nuser:x:1000:1000:user:/tmp:/bin/sh\n"
                "nobody:x:65534:65534:nobody:/nonexistent:/bin/sh\n"
                f"tcmon:x:{SERVICE_UID}:{SERVICE_UID}::/nonexistent:/usr/sbin/nologin\n")
    with open(os.path.join(root, "etc/group"), "w") as f:
        f.write(f"root:x:0:\nuser:x:1000:\nnogroup:x:65534:\ntcmon:x:{SERVICE_UID}:\n")
    init = copy_into(root, os.path.join(HERE, "guest_init.sh"), "/init")
    os.chmod(init, 0o755)
    image = os.path.join(folder, "initramfs.cpio")
    names = subprocess.run(["find", "."], cwd=root, capture_output=True, check=True).stdout
    with open(image, "wb") as out:
        subprocess.run(["cpio", "--quiet", "-o", "-H", "newc", "-R", "0:0"], cwd=root,
                       input=names, stdout=out, check=True)
    return image


def boot(image):
    """Boots the machine; returns its serial console's text and the seconds from start to end."""
    return run_machine(["-m", "512", "-kernel", newest_kernel(), "-initrd", image, "-append",
                        "console=ttyS0 panic=-1 quiet loglevel=3 rdinit=/init"])


# comedi_test's analogue outputs as the machine sets them (tests/vm/guest_init.sh), which its
# analogue inputs read back: samples of 65535 over -5..+5 V, the range the boards choose.
COMEDI_SAMPLES = (32768, 39321, 22938, 55033, 32768, 32768, 32768, 32768)


def count_from_volts(volts):
    """The installation converter's count for a voltage, as the boards with their own
    conversion give it."""
    steps = volts / 0.000152588
    rounded = int(abs(steps) + 0.5) * (1 if steps >= 0 else -1)  # a half away from 0 V
    return min(max(32768 + rounded, 0), 65535)


def converter_count(sample):
    """The installation converter's count for a comedi_test sample in its -5..+5 V range."""
    return count_from_volts(-5.0 + sample * 10.0 / 65535)


class RealKernelTest(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        missing = missing_prerequisites()
        if missing:
            raise unittest.SkipTest("the test machine needs: " + "; ".join(missing))
        with tempfile.TemporaryDirectory() as folder:
            cls.console, cls.boot_to_end_s = boot(build_initramfs(folder))
        cls.reports = parse_reports(cls.console)
        print(f"\nboot to end: {cls.boot_to_end_s:.1f} s", file=sys.stderr)

    @classmethod
    def tearDownClass(cls):
        # What a pass on the two stub converters took, at the emulated machine's speed: six
        # passes' run less one pass's, over five.
        iio = cls.reports.get("iio", {})
        if "passes_1" in iio and "passes_6" in iio:
            one = [float(t) for t in iio["passes_1"][0].split()]
            six = [float(t) for t in iio["passes_6"][0].split()]
            pass_s = ((six[1] - six[0]) - (one[1] - one[0])) / 5
            print(f"\none pass on two stub converters: {pass_s:.3f} s (a run of one pass: "
                  f"{one[1] - one[0]:.3f} s)", file=sys.stderr)
        for line in cls.reports.get("iio_bench", {}).get("line", []):
            print(line, file=sys.stderr)

    # Facts of one case.

    def case(self, name):
        self.assertIn(name, self.reports, f"the machine did not report {name}; the end of its "
                      f"console:\n{self.console[-1500:]}")
        return self.reports[name]

    def exit_status(self, name):
        facts = self.case(name)
        self.assertIn("exit", facts, f"{name} never ended: {facts}")
        return int(facts["exit"][0])

    def status_field(self, name, field):
        for line in self.case(name).get("status", []):
            if line.startswith(field + ":"):
                return line.split(":", 1)[1].split()
        self.fail(f"{name}: no {field} once under way: {self.case(name)}")

    def file_text(self, name, file_name):
        for value in self.case(name).get("file", []):
            stored_name, _, encoded = value.partition(" ")
            if stored_name == file_name:
                return base64.b64decode(encoded).decode("latin-1")
        return ""

    # The tests.

    def test_tcmon_ends_after_one_pass_with_every_field_a_marker(self):
        for name in ("tcmon_ports_root", "tcmon_devport_root", "tcmon_ports_user",
                     "tcmon_devport_user"):
            with self.subTest(name):
                self.assertEqual(self.exit_status(name), 0, self.file_text(name, f"{name}.err"))
                screen = self.file_text(name, f"{name}.out")
                self.assertIn("Thermometer 0", screen)
                fields = screen.split("Press Esc to exit\r\n", 1)[1].split()
                self.assertEqual(fields, ["------"] * 12, screen)

    def test_adcview_shows_its_markers_and_ends(self):
        for name in ("adcview_ports_root", "adcview_ports_user"):
            with self.subTest(name):
                self.assertEqual(self.exit_status(name), 0, self.file_text(name, f"{name}.err"))
                lines = self.file_text(name, f"{name}.out").split("\r\n")
                self.assertEqual(lines[0], "Enter ADC (check your manual) ? 797")
                for channel in range(4):
                    self.assertIn(f"Channel {channel}  count = -----    voltage =-------", lines)
                self.assertIn("Digital input is OFF", lines)  # bit 7 set: the input is off

    def test_no_effective_capability_once_under_way(self):
        for name in ("tcmon_ports_root", "tcmon_devport_root", "adcview_ports_root",
                     "tcmon_ports_user", "tcmon_devport_user", "adcview_ports_user"):
            with self.subTest(name):
                self.assertEqual(self.status_field(name, "CapEff"), ["0000000000000000"])
                self.assertEqual(self.status_field(name, "CapPrm"), ["0000000000000000"])

    def test_ordinary_user_with_setcap_runs_on_as_itself(self):
        for name in ("tcmon_ports_user", "tcmon_devport_user", "adcview_ports_user"):
            with self.subTest(name):
                self.assertEqual(self.case(name.split("_")[0] + "-" + (
                    "devport" if "devport" in name else "rawio"))["granted"], ["0"])
                self.assertEqual(self.status_field(name, "Uid"), ["1000"] * 4)
                self.assertEqual(self.status_field(name, "Gid"), ["1000"] * 4)

    def test_ordinary_user_without_the_capability_is_refused(self):
        name = "tcmon_ports_user_ungranted"
        self.assertEqual(self.exit_status(name), 1)
        message = self.file_text(name, f"{name}.err")
        self.assertIn("no permission for I/O ports 796 to 798", message)
        self.assertIn("setcap cap_sys_rawio+ep", message)
        self.assertEqual(self.file_text(name, f"{name}.out"), "")

    # Started as root (no sudo in the machine), the programs go on as nobody, with no groups.
    def test_started_as_root_no_longer_runs_as_uid_0(self):
        for name in ("tcmon_ports_root", "tcmon_devport_root", "adcview_ports_root"):
            with self.subTest(name):
                self.assertEqual(self.status_field(name, "Uid"), ["65534"] * 4)
                self.assertEqual(self.status_field(name, "Gid"), ["65534"] * 4)
                self.assertEqual(self.status_field(name, "Groups"), [])

    def test_ports_read_0xff_and_a_port_outside_the_range_faults(self):
        for name in ("probe_ports", "probe_devport"):
            with self.subTest(name):
                self.assertEqual(self.exit_status(name), 0, self.file_text(name, f"{name}.out"))
                lines = self.file_text(name, f"{name}.out").splitlines()
                for port in (796, 797, 798):
                    self.assertIn(f"probe: read {port} = 0xFF", lines)
                for port in (799, 0x3F8):
                    self.assertIn(f"probe: gate read {port} = 0xFF", lines)
        lines = self.file_text("probe_ports", "probe_ports.out").splitlines()
        for port in (799, 0x3F8):
            self.assertIn(f"probe: raw read {port} signal 11 (Segmentation fault)", lines)

    # The service: the user tcmon with CAP_SYS_RAWIO as its one ambient and bounding
    # capability and no new privileges, the unit's own command line, SIGTERM after two passes.
    def test_an_alarm_command_spawned_while_the_ports_are_held_has_none(self):
        name = "probe_alarm_command"
        self.assertEqual(self.exit_status(name), 0, self.file_text(name, f"{name}.err"))
        lines = self.file_text(name, f"{name}.out").splitlines()
        self.assertIn("probe: own raw read 797 signal 0", lines)
        self.assertIn("probe: alarm command ended, 1 succeeded", lines)
        report = self.file_text(name, "alarm_report").splitlines()
        self.assertIn("env=TCMON_EVENT=test", report)
        # Port permissions survive fork and exec: the runner's thread gave them up first.
        self.assertIn("port_read_signal=11", report)

    def test_service_as_its_unit_runs_it_logs_drops_everything_and_ends_on_sigterm(self):
        name = "service"
        errors = self.file_text(name, "service.err")
        self.assertEqual(self.exit_status(name), 128 + 15, errors)
        ids = [str(SERVICE_UID)] * 4
        self.assertEqual(self.status_field(name, "Uid"), ids)
        self.assertEqual(self.status_field(name, "Gid"), ids)
        self.assertEqual(self.status_field(name, "Groups"), [])
        self.assertEqual(self.status_field(name, "NoNewPrivs"), ["1"])
        for capabilities in ("CapEff", "CapPrm", "CapInh", "CapAmb"):
            self.assertEqual(self.status_field(name, capabilities), ["0000000000000000"],
                             capabilities)

        log = self.file_text(name, "tcmon.csv")
        self.assertTrue(log.endswith("\n"), f"the last row is cut: {log[-200:]!r}")
        header, *rows = log.splitlines()
        self.assertTrue(header.startswith("time,m0_cj_c,"), header)
        self.assertGreaterEqual(len(rows), 2, log)
        for row in rows:  # no board answers: every reading empty
            self.assertEqual(row.split(",")[1:], [""] * (header.count(",")), row)
        self.assertIn("tcmon_reading_ok", self.file_text(name, "tcmon.prom"))
        for line in errors.splitlines():
            self.assertTrue(line.startswith("tcmon: "), errors)
        self.assertEqual(self.file_text(name, "service.out"), "")

    # With a standard descriptor closed, /dev/port must not become that descriptor, and none
    # of the screen's text may be written to the ports. The page registers keep what is
    # written to them; the descriptor's file position moves only with text (port accesses
    # use pread and pwrite at their own offsets).
    def test_page_registers_show_a_write(self):
        control = self.case("control")
        self.assertEqual(control["pages_written"][0].split()[0], "54")  # "T"
        self.assertNotEqual(control["pages_restored"][0].split()[0], "54")

    def assert_no_text_reached_the_ports(self, name):
        facts = self.case(name)
        self.assertIn("exit", facts, f"{name} never ended, or upset the machine: "
                      f"{self.console[-1500:]}")
        self.assertEqual(facts["pages_after"], facts["pages_before"])
        for position in facts.get("fdpos", []):
            self.assertTrue(position.endswith("pos:\t0") or position.split()[-1] == "0",
                            position)

    def test_closed_standard_input_sends_no_text_to_the_ports(self):
        self.assert_no_text_reached_the_ports("closed_fd0")

    # Unguarded, /dev/port would become standard output and the screen's text would be written
    # to ports 0 and up.
    def test_closed_standard_output_sends_no_text_to_the_ports(self):
        self.assert_no_text_reached_the_ports("closed_fd1")

    def test_closed_standard_error_sends_no_text_to_the_ports(self):
        self.assert_no_text_reached_the_ports("closed_fd2")

    # /dev/null takes the place of a closed standard descriptor, and a port device that lands
    # on 0, 1 or 2 is refused.
    def test_closed_standard_descriptor_never_becomes_the_port_device(self):
        for fd in (0, 1, 2):
            with self.subTest(fd=fd):
                targets = self.case(f"closed_fd{fd}").get("fd", [])
                self.assertTrue(targets, f"closed_fd{fd} reported no descriptors")
                self.assertNotIn("/dev/port", " ".join(targets))

    # Both programs with --board=comedi on comedi_test (eight analogue inputs, no digital
    # input), loaded into the machine's own kernel.

    def require_comedi(self):
        if not comedi_modules():
            message = "the booted kernel has no comedi modules (comedi.ko, comedi_test.ko)"
            if os.environ.get("CI") == "true":
                self.fail(message)
            self.skipTest(message)
        self.assertEqual(self.case("comedi")["outputs_set"], ["0"], self.console[-1500:])

    def test_adcview_shows_the_devices_first_four_inputs_and_no_digital_input(self):
        self.require_comedi()
        name = "adcview_comedi_root"
        self.assertEqual(self.exit_status(name), 0, self.file_text(name, f"{name}.err"))
        lines = self.file_text(name, f"{name}.out").split("\r\n")
        for channel in range(4):
            count = converter_count(COMEDI_SAMPLES[channel])
            voltage = (count - 32768) * 0.000152588
            self.assertIn(f"Channel {channel}  count = {count:5d}    voltage ={voltage:7.4f}",
                          lines)
        self.assertIn("Digital input is ---", lines)

    def test_tcmon_reads_module_0_and_marks_module_1_beyond_the_eight_inputs(self):
        self.require_comedi()
        for name in ("tcmon_comedi_root", "tcmon_comedi_group"):
            with self.subTest(name):
                self.assertEqual(self.exit_status(name), 0, self.file_text(name, f"{name}.err"))
                screen = self.file_text(name, f"{name}.out")
                fields = screen.split("Press Esc to exit\r\n", 1)[1].split()
                self.assertEqual(len(fields), 12, screen)
                module_0, module_1 = fields[:6], fields[6:]
                # Inputs 4 to 7 at the zero reference's 0 V: the cold junction's 25.0 C.
                self.assertEqual(module_0[2:], ["25.0"] * 4, screen)
                for field in module_0[:2]:
                    float(field)
                self.assertEqual(module_1, ["------"] * 6, screen)

    def test_row_25_says_what_the_device_has(self):
        self.require_comedi()
        for name, notice in (("tcmon_comedi_terminal", "comedi0 has 8 analogue inputs"),
                             ("adcview_comedi_terminal", "comedi0 has no digital input")):
            with self.subTest(name):
                self.assertEqual(self.exit_status(name), 0)
                drawn = self.file_text(name, f"{name}.tty")
                self.assertRegex(drawn, "\x1b\\[25(d|;1H)" + notice, drawn)
        drawn = self.file_text("adcview_comedi_terminal", "adcview_comedi_terminal.tty")
        self.assertIn("Digital input is ---", drawn)

    def test_counted_and_headless_runs_end_with_3_for_module_1(self):
        self.require_comedi()
        name = "tcmon_comedi_count"
        self.assertEqual(self.exit_status(name), 3, self.file_text(name, f"{name}.err"))
        self.assertEqual(self.file_text(name, f"{name}.err"),
                         "tcmon: comedi0 has 8 analogue inputs\n")
        name = "tcmon_comedi_headless"
        self.assertEqual(self.exit_status(name), 3, self.file_text(name, f"{name}.err"))
        self.assertEqual(self.file_text(name, f"{name}.err"),
                         "tcmon: comedi0 has 8 analogue inputs\n")
        rows = list(csv.reader(io.StringIO(self.file_text(name, f"{name}.out"))))
        self.assertEqual(len(rows), 3, rows)  # the header and two passes
        header = rows[0]
        for row in rows[1:]:
            fields = dict(zip(header, row))
            # Thermocouples 3 to 6 at the zero reference read the cold junction, near 25 C.
            self.assertAlmostEqual(float(fields["m0_cj_c"]), 25.0, delta=0.05)
            self.assertEqual([fields[f"m0_tc{n}_c"] for n in (3, 4, 5, 6)],
                             [fields["m0_cj_c"]] * 4, row)
            self.assertEqual({fields[f"m1_tc{n}_c"] for n in range(1, 7)}, {""}, row)

    def test_started_as_root_runs_on_as_nobody_with_no_capability(self):
        self.require_comedi()
        for name in ("tcmon_comedi_root", "adcview_comedi_root", "tcmon_comedi_headless"):
            with self.subTest(name):
                self.assertEqual(self.status_field(name, "Uid"), ["65534"] * 4)
                self.assertEqual(self.status_field(name, "Gid"), ["65534"] * 4)
                self.assertEqual(self.status_field(name, "Groups"), [])
                self.assertEqual(self.status_field(name, "CapEff"), ["0000000000000000"])
                self.assertEqual(self.status_field(name, "CapPrm"), ["0000000000000000"])

    # The device given to a group, as the README's udev rule does: the group's user runs with
    # no privilege at all; another user is told what to do.
    def test_a_group_given_the_device_needs_no_root_and_others_are_refused(self):
        self.require_comedi()
        self.assertEqual(self.status_field("tcmon_comedi_group", "Uid"), ["1000"] * 4)
        self.assertEqual(self.status_field("tcmon_comedi_group", "CapEff"),
                         ["0000000000000000"])
        name = "tcmon_comedi_other"
        self.assertEqual(self.exit_status(name), 1)
        self.assertEqual(self.file_text(name, f"{name}.err"),
                         "tcmon: no permission for the comedi device (/dev/comedi0: Permission "
                         "denied); give your group the device with a udev rule (see the "
                         "README), or run tcmon as root\n")
        name = "tcmon_comedi_missing"
        self.assertEqual(self.exit_status(name), 1)
        self.assertEqual(self.file_text(name, f"{name}.err"),
                         "tcmon: no comedi device at /dev/comedi5; load the board's driver "
                         "(modprobe), or name the device with --board=comedi:DEVICE\n")

    # A user whose binary may open any file names a root-only FIFO in a root-only folder: the
    # answer is the one a path that is not there gets, so it tells nothing of the folder.
    def test_a_comedi_path_the_user_cannot_look_up_is_refused_as_missing(self):
        fifo = self.file_text("comedi_fifo_user", "comedi_fifo_user.err")
        absent = self.file_text("comedi_absent_user", "comedi_absent_user.err")
        self.assertEqual(self.exit_status("comedi_fifo_user"), 1, fifo)
        self.assertEqual(self.exit_status("comedi_absent_user"), 1, absent)
        self.assertEqual(fifo, "tcmon: no comedi device at /tmp/rootonly/fifo; load the board's "
                         "driver (modprobe), or name the device with --board=comedi:DEVICE\n")
        self.assertEqual(fifo.replace("fifo", "absent"), absent)

    # Two ads1015 converters on i2c-stub's chips 0x48 and 0x49, through the kernel's own
    # ti-ads1015 driver: register 0 of the first holds 0x1230 (291 in its 12 bits), read by
    # its four inputs at scales of 1, 3, 0.5 and 0.125 mV a step; the second holds 0xF000
    # (-256) at its default scale of 1 mV.

    def require_iio(self):
        if not iio_modules():
            message = "the booted kernel has no i2c-stub, IIO or ti-ads1015 modules"
            if os.environ.get("CI") == "true":
                self.fail(message)
            self.skipTest(message)
        facts = self.case("iio")
        self.assertEqual(facts.get("stub"), ["0"], self.console[-3000:])
        self.assertNotIn("insmod_failed", facts, facts)
        self.assertEqual(facts.get("written_0x48"), ["0"], facts)
        self.assertEqual(facts.get("written_0x49"), ["0"], facts)

    def test_the_driver_reads_back_the_words_written_to_the_stub(self):
        self.require_iio()
        facts = self.case("iio")
        self.assertEqual(facts["names"], ["ads1015 ads1015 "])
        self.assertEqual([facts[f"input{n}"] for n in range(4)],
                         [["291 1.000000000"], ["291 3.000000000"], ["291 0.500000000"],
                          ["291 0.125000000"]])

    def assert_adcview_shows(self, name, millivolts):
        self.assertEqual(self.exit_status(name), 0, self.file_text(name, f"{name}.err"))
        lines = self.file_text(name, f"{name}.out").split("\r\n")
        for channel, mv in enumerate(millivolts):
            count = count_from_volts(mv / 1000.0)
            voltage = (count - 32768) * 0.000152588
            self.assertIn(f"Channel {channel}  count = {count:5d}    voltage ={voltage:7.4f}",
                          lines)
        self.assertIn("Digital input is ---", lines)

    def test_adcview_shows_the_counts_and_volts_of_the_converters(self):
        self.require_iio()
        self.assert_adcview_shows("adcview_iio_root", [291 * 1.0, 291 * 3.0, 291 * 0.5,
                                                       291 * 0.125])
        self.assert_adcview_shows("adcview_iio_second", [-256.0] * 4)

    def test_tcmon_on_the_converters_reads_module_0_and_marks_module_1(self):
        self.require_iio()
        name = "tcmon_iio_root"
        self.assertEqual(self.exit_status(name), 0, self.file_text(name, f"{name}.err"))
        screen = self.file_text(name, f"{name}.out")
        fields = screen.split("Press Esc to exit\r\n", 1)[1].split()
        self.assertEqual(len(fields), 12, screen)
        for field in fields[:6]:
            float(field)
        self.assertEqual(fields[6:], ["------"] * 6, screen)
        name = "tcmon_iio_count"
        self.assertEqual(self.exit_status(name), 3, self.file_text(name, f"{name}.err"))
        self.assertEqual(self.file_text(name, f"{name}.err"),
                         "tcmon: iio:device0+iio:device1 have 8 analogue inputs\n")
        rows = list(csv.DictReader(io.StringIO(self.file_text(name, f"{name}.out"))))
        self.assertEqual(len(rows), 2, rows)
        for row in rows:
            self.assertNotIn("", [row["m0_cj_c"]] + [row[f"m0_tc{n}_c"] for n in range(1, 7)])
            self.assertEqual({row[f"m1_tc{n}_c"] for n in range(1, 7)}, {""}, row)

    def test_row_25_says_what_the_converters_have(self):
        self.require_iio()
        for name, notice in (("tcmon_iio_terminal", "iio:device0+iio:device1 have 8 analogue "
                              "inputs"),
                             ("adcview_iio_terminal", "iio:device0 has no digital input")):
            with self.subTest(name):
                self.assertEqual(self.exit_status(name), 0)
                drawn = self.file_text(name, f"{name}.tty")
                self.assertRegex(drawn, "\x1b\\[25(d|;1H)" + re.escape(notice), drawn)

    def test_iio_runs_started_as_root_go_on_as_nobody_with_no_capability(self):
        self.require_iio()
        for name in ("tcmon_iio_root", "adcview_iio_root"):
            with self.subTest(name):
                self.assertEqual(self.status_field(name, "Uid"), ["65534"] * 4)
                self.assertEqual(self.status_field(name, "Gid"), ["65534"] * 4)
                self.assertEqual(self.status_field(name, "Groups"), [])
                self.assertEqual(self.status_field(name, "CapEff"), ["0000000000000000"])
                self.assertEqual(self.status_field(name, "CapPrm"), ["0000000000000000"])

    def test_a_device_not_there_or_not_one_is_refused_at_start(self):
        self.require_iio()
        name = "tcmon_iio_missing"
        self.assertEqual(self.exit_status(name), 1)
        self.assertEqual(self.file_text(name, f"{name}.err"),
                         "tcmon: no IIO device ads1115 (the devices are iio:device0 (ads1015), "
                         "iio:device1 (ads1015))\n")
        self.assertEqual(self.file_text(name, f"{name}.out"), "")
        name = "adcview_iio_ambiguous"
        self.assertEqual(self.exit_status(name), 1)
        self.assertEqual(self.file_text(name, f"{name}.err"),
                         "adcview: 2 IIO devices are named ads1015: name one as ads1015@0 to "
                         "ads1015@1\n")

    # The second chip is removed (delete_device) while tcmon runs: the thermocouples on its
    # inputs (module 0's inputs 4 to 7: TC 3 to 6) lose their readings, the others read on,
    # and the run still ends on SIGTERM.
    def test_a_converter_removed_during_a_run_fails_only_its_inputs(self):
        self.require_iio()
        name = "tcmon_iio_vanish"
        facts = self.case(name)
        self.assertEqual(facts["deleted"], ["0"])
        self.assertEqual(self.exit_status(name), 128 + 15, self.file_text(name, f"{name}.err"))
        rows = list(csv.DictReader(io.StringIO(self.file_text(name, f"{name}.out"))))
        before = int(facts["rows_before"][0]) - 1  # without the header
        self.assertGreaterEqual(len(rows), before + 2, rows)
        removed = [f"m0_tc{n}_c" for n in (3, 4, 5, 6)]
        kept = ["m0_cj_c", "m0_tc1_c", "m0_tc2_c"]
        for row in rows[:before]:
            self.assertNotIn("", [row[field] for field in kept + removed], row)
        last = rows[-1]
        self.assertEqual([last[field] for field in removed], [""] * 4, last)
        self.assertNotIn("", [last[field] for field in kept], last)


def main():
    missing = missing_prerequisites()
    if missing:
        return skipped("the test machine needs: " + "; ".join(missing))
    result = unittest.main(exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
