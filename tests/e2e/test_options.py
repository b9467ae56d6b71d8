"""End-to-end tests of the programs' own options: adcview --address, tcmon's --type,
--conversion, --log and --metrics on the command line, and --help."""

import csv
import os
import re
import subprocess
import tempfile
import unittest
from pathlib import Path

from program_texts import ADC_PROMPT, ADC_RANGE, SCENE_25C
from test_adcview import SCENE, adcview_command, display_layout
from tmux_session import TmuxSession, binary, run_user_ids

SOURCE = Path(__file__).resolve().parents[2]
ADCVIEW = binary("adcview")
TCMON = binary("tcmon")
TRY_ADCVIEW_HELP = "Try 'adcview --help' for more information.\n"
TRY_TCMON_HELP = "Try 'tcmon --help' for more information.\n"


def run(program, *args, stdin_bytes=None):
    return subprocess.run([program, *args], capture_output=True, timeout=20,
                          input=stdin_bytes, stdin=None if stdin_bytes else subprocess.DEVNULL)


class AdcviewAddress(unittest.TestCase):
    def test_address_on_the_command_line_shows_the_display_without_the_prompt(self):
        with TmuxSession(adcview_command("--board=" + SCENE, "--address=797")) as tmux:
            expected = display_layout([("32768", " 0.0000"), ("    0", "-5.0000"),
                                       ("32769", " 0.0001"), ("65535", " 4.9999")], "ON ")
            rows = tmux.wait_until(lambda r: r[9].startswith("Digital"), what="the display")
            self.assertEqual(rows, expected)
            self.assertNotIn("Enter ADC", tmux.history())
            tmux.send("Escape")
            self.assertEqual(tmux.wait_for_exit(), 0)

    def test_redirected_run_is_the_prompted_one_without_its_line(self):
        # The hexadecimal form of 797 and the typed 797 give the same board and the same pass.
        # The Enter key alone ends the line: nothing is left for the first pass's key poll.
        prompted = run(ADCVIEW, "--board=" + SCENE, stdin_bytes=b"797\r")
        given = run(ADCVIEW, "--board=" + SCENE, "--address=&H31D")
        self.assertEqual((prompted.returncode, given.returncode), (0, 0), given.stderr)
        prompt_line = (ADC_PROMPT + "797\r\n").encode("ascii")
        self.assertTrue(prompted.stdout.startswith(prompt_line), prompted.stdout[:80])
        self.assertEqual(given.stdout, prompted.stdout[len(prompt_line):])
        self.assertIn(b"Channel 3  count = 65535", given.stdout)

    def test_refused_address_prints_the_prompts_texts_and_exits_2(self):
        cases = [("--address=798", "adcview: " + ADC_RANGE + "\n"),
                 ("--address=", "adcview: " + ADC_RANGE + "\n"),
                 ("--address=1E39", "adcview: Overflow\nRedo from start\n"),
                 ("--address=797x", "adcview: Redo from start\n")]
        for argument, reason in cases:
            with self.subTest(argument=argument):
                result = run(ADCVIEW, "--board=" + SCENE, argument)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                stderr = result.stderr.decode()
                self.assertEqual(stderr, reason + TRY_ADCVIEW_HELP)

    def test_refused_address_leaves_the_terminal_untouched(self):
        with TmuxSession(adcview_command("--board=" + SCENE, "--address=768")) as tmux:
            self.assertEqual(tmux.wait_for_exit(), 2)
            rows = tmux.rows()
            self.assertEqual(rows[0].rstrip(), "adcview: " + ADC_RANGE)
            self.assertEqual(rows[1].rstrip(), TRY_ADCVIEW_HELP.rstrip())

    def test_a_value_may_be_the_next_argument(self):
        given = run(ADCVIEW, "--board", SCENE, "--address", "797")
        self.assertEqual(given.returncode, 0, given.stderr)
        self.assertIn(b"Channel 3  count = 65535", given.stdout)
        missing = run(ADCVIEW, "--board=" + SCENE, "--address")
        self.assertEqual(missing.returncode, 2)
        self.assertEqual(missing.stderr.decode(),
                         "adcview: --address needs a value: --address=N\n" + TRY_ADCVIEW_HELP)

    def test_tcmon_options_are_unknown_to_adcview(self):
        result = run(ADCVIEW, "--board=" + SCENE, "--type=K")
        self.assertEqual(result.returncode, 2)
        self.assertTrue(result.stderr.startswith(b'adcview: unknown argument "--type=K"\n'))


class TcmonOptions(unittest.TestCase):
    def test_bad_values_say_what_is_wrong_and_exit_2(self):
        cases = [
            (["--type=X"], 'tcmon: bad --type item "X": type must be K, T, E, J, B, N, R or S'),
            (["--type=2.1=K"], 'tcmon: bad --type item "2.1=K": module must be 0 or 1'),
            (["--type=0.7=J"], 'tcmon: bad --type item "0.7=J": thermocouple must be 1 to 6'),
            (["--conversion=spline"], 'tcmon: unknown conversion "spline": use table or its90'),
            (["--log="], "tcmon: --log needs a file name: --log=FILE"),
            (["--metrics=a.prom", "--metrics=b.prom"], "tcmon: --metrics given more than once"),
            (["--metrics=a.prom", "--name=oven 1"],
             'tcmon: bad --name "oven 1": use 1 to 64 letters, digits, _, - and .'),
            (["--name=oven1"],
             "tcmon: --name names the monitor in the metrics: give --metrics=FILE too"),
            (["--metrics=/tmp/oven 1.prom"],
             'tcmon: the metrics file name "oven 1" is no monitor name (1 to 64 letters, '
             'digits, _, - and .): give one with --name=NAME'),
            (["--address=797"], 'tcmon: unknown argument "--address=797"'),
        ]
        for args, reason in cases:
            with self.subTest(args=args):
                result = run(TCMON, "--board=sim", *args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr.decode(), reason + "\n" + TRY_TCMON_HELP)

    def test_accepted_options_start_the_monitor(self):
        result = run(TCMON, "--board=" + SCENE_25C, "--type=J,0.1=t",
                     "--conversion=its90")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"TC #  6", result.stdout)

    def test_values_as_the_next_argument_are_the_values_after_an_equals_sign(self):
        with tempfile.TemporaryDirectory() as folder:
            os.chown(folder, *run_user_ids())  # the monitor writes as the user it goes on as
            logs = [Path(folder, "equals.csv"), Path(folder, "next.csv")]
            equals = run(TCMON, "--board=" + SCENE_25C, "--count=1", "--log=" + str(logs[0]))
            given = run(TCMON, "--board", SCENE_25C, "--count", "1", "--log", str(logs[1]))
            self.assertEqual((equals.returncode, given.returncode), (0, 0), given.stderr)
            self.assertEqual(given.stdout, equals.stdout)
            rows = [list(csv.reader(log.open())) for log in logs]
            self.assertEqual(len(rows[1]), 2)  # the header and the pass
            self.assertEqual(rows[1][0], rows[0][0])
            self.assertEqual(rows[1][1][1:], rows[0][1][1:])  # all but the time

    def test_only_whole_names_and_a_missing_value_is_said(self):
        cases = [(["--met=a.prom"], 'tcmon: unknown argument "--met=a.prom"'),
                 (["--log"], "tcmon: --log needs a value: --log=FILE"),
                 (["--headless=yes"], "tcmon: --headless takes no value"),
                 (["-h", "--x"], 'tcmon: unknown argument "--x"')]
        for args, reason in cases:
            with self.subTest(args=args):
                result = run(TCMON, "--board=sim", *args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr.decode(), reason + "\n" + TRY_TCMON_HELP)
        self.assertEqual(run(TCMON, "-h").stdout, run(TCMON, "--help").stdout)


class Help(unittest.TestCase):
    def test_help_lists_every_option_of_the_program(self):
        cases = [(TCMON, ["--board=BOARD", "--type=TYPES", "--conversion=table|its90",
                          "--log=FILE", "--metrics=FILE", "--name=NAME", "--headless", "--count=N",
                          "--output=csv|json", "--config=FILE", "--check", "--help",
                          "--version"]),
                 (ADCVIEW, ["--board=BOARD", "--address=N", "--help", "--version"])]
        for program, options in cases:
            with self.subTest(program=program):
                result = run(program, "--help")
                self.assertEqual(result.returncode, 0)
                text = result.stdout.decode()
                for option in options:
                    self.assertIn(option, text)
        self.assertNotIn("--address", run(TCMON, "--help").stdout.decode())
        self.assertNotIn("--type", run(ADCVIEW, "--help").stdout.decode())

    def test_help_the_manual_and_the_readme_name_the_same_options(self):
        readme = (SOURCE / "README.md").read_text()
        # The README's synopsis: the indented block that starts with tcmon's usage.
        start = readme.index("    tcmon [--board=BOARD]")
        synopsis = readme[start:readme.index("\n\n", start)]
        for program, name in ((TCMON, "tcmon"), (ADCVIEW, "adcview")):
            with self.subTest(program=name):
                result = run(program, "--help")
                self.assertEqual(result.returncode, 0)
                options = set(re.findall(r"--[a-z][a-z-]*", result.stdout.decode()))
                self.assertIn("--board", options)
                manual = (SOURCE / "man" / (name + ".1")).read_text().replace("\\-", "-")
                sections = re.split(r"^\.SH ", manual, flags=re.M)
                man_options = next(s for s in sections if s.startswith("OPTIONS"))
                man_synopsis = next(s for s in sections if s.startswith("SYNOPSIS"))
                # The program's lines of it, with the lines that carry its usage on.
                own_lines, own = [], False
                for line in synopsis.splitlines():
                    if not line.lstrip().startswith("["):
                        own = name in line
                    if own:
                        own_lines.append(line)
                own_lines = "\n".join(own_lines)
                for option in sorted(options):
                    pattern = re.escape(option) + r"(?![a-z-])"
                    self.assertRegex(man_options, pattern, f"{option} in the manual's OPTIONS")
                    self.assertRegex(man_synopsis, pattern, f"{option} in the manual's SYNOPSIS")
                    self.assertRegex(own_lines, pattern, f"{option} in the README's synopsis")


if __name__ == "__main__":
    unittest.main()
