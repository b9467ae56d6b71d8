"""End-to-end tests of tcmon in a real terminal (tmux at 80x25)."""

import os
import select
import shlex
import signal
import subprocess
import tempfile
import time
import unittest

from program_texts import HEADING, SCENE_25C
from tmux_session import COLUMNS, ROWS, TmuxSession, binary

TCMON = binary("tcmon")
# Input 3 of each module at count 55032 lies 3397.2 mV above its zero reference: 25 degrees.
TEMPERATURE_ROW = {1: 3, 2: 4, 4: 5, 5: 6, 6: 7, 7: 8}


def startup_layout():
    rows = [" " * COLUMNS for _ in range(ROWS)]

    def put(row, column, text):
        line = rows[row - 1]
        rows[row - 1] = line[:column - 1] + text + line[column - 1 + len(text):]

    put(1, 1, HEADING)
    for label in range(1, 7):
        put(label + 2, 1, f"TC #  {label} ")
    put(3, 13, "Wait")
    put(22, 20, "Press Esc to exit")
    return rows, put


def layout_with_fields(fields):
    """fields: {(module, input): ten-character text}."""
    rows, put = startup_layout()
    for (module, tc_input), text in fields.items():
        put(TEMPERATURE_ROW[tc_input], 16 * module + 12, text)
    return rows


def tcmon_command(*args):
    return " ".join(shlex.quote(a) for a in [TCMON, *args])


class StartupAndKeys(unittest.TestCase):
    def test_startup_screen_cell_for_cell(self):
        # A board that never answers keeps the first temperature off the screen for a while.
        with TmuxSession(tcmon_command("--board=sim:busy=stuck")) as tmux:
            rows = tmux.wait_until(lambda r: r[0].startswith(HEADING) and "Press Esc" in r[21],
                                   what="the start-up screen")
            expected, _ = startup_layout()
            self.assertEqual(rows, expected)
            tmux.send("Escape")
            self.assertEqual(tmux.wait_for_exit(), 0)

    def test_esc_letter_and_f1_each_end_with_exit_code_0(self):
        for key in ["Escape", "a", "F1"]:
            with self.subTest(key=key):
                with TmuxSession(tcmon_command("--board=" + SCENE_25C)) as tmux:
                    tmux.wait_until(lambda r: "25.0" in r[2], what="the first pass")
                    tmux.send(key)
                    self.assertEqual(tmux.wait_for_exit(timeout_s=5), 0)
                    self.assertTrue(tmux.cursor_visible())
                    # The last screen stays in the terminal after the end.
                    self.assertIn(HEADING, tmux.history())
                    self.assertIn("Press Esc to exit", tmux.history())

    def test_key_typed_before_the_start_ends_it_after_the_first_pass(self):
        # tcmon starts only once the file "go" exists (the session's working folder).
        command = "while [ ! -e go ]; do sleep 0.02; done; " + tcmon_command("--board=" + SCENE_25C)
        with TmuxSession(command) as tmux:
            tmux.send("q")  # waits in the terminal until the first poll
            tmux.wait_until(lambda r: r[0].startswith("q"), what="the key echoed before the start")
            open(os.path.join(tmux.workdir, "go"), "w").close()
            self.assertEqual(tmux.wait_for_exit(timeout_s=10), 0)
            self.assertIn("TC #  6      25.0            25.0", tmux.history())

    def test_terminal_is_usable_afterwards(self):
        script = (f"stty -g > before; {tcmon_command('--board=' + SCENE_25C)}; "
                  "echo EXIT=$?; stty -g > after; cmp -s before after && echo MODES-SAME; "
                  "sleep 30")
        with TmuxSession("sh -c " + shlex.quote(script)) as tmux:
            tmux.wait_until(lambda r: "25.0" in r[2], what="the first pass")
            tmux.send("q")
            rows = tmux.wait_until(lambda r: any("MODES-SAME" in line for line in r),
                                   what="the shell after the end")
            text = "\n".join(rows)
            self.assertIn("EXIT=0", text)
            self.assertTrue(tmux.cursor_visible())


class Signals(unittest.TestCase):
    def test_ending_and_crash_signals_restore_the_terminal_and_keep_the_screen(self):
        # Ending signals end with their own status; a crash ends with the crash signal's status,
        # or with the sanitizer's own exit in a sanitizer build.
        cases = [(signal.SIGTERM, {128 + signal.SIGTERM}), (signal.SIGHUP, {128 + signal.SIGHUP}),
                 (signal.SIGSEGV, {128 + signal.SIGSEGV, 128 + signal.SIGABRT, 1})]
        for signal_number, statuses in cases:
            with self.subTest(signal=signal_number.name):
                # One line of report below the shell's own line about the signal, so that
                # nothing scrolls the last screen away.
                script = (f"stty -g > before; {tcmon_command('--board=' + SCENE_25C)}; "
                          "echo EXIT=$? $(stty -g > after; cmp -s before after && "
                          "echo MODES-SAME); sleep 30")
                with TmuxSession("sh -c " + shlex.quote(script)) as tmux:
                    tmux.wait_until(lambda r: "25.0" in r[2], what="the first pass")
                    os.kill(tmux.child_pid("tcmon"), signal_number)
                    rows = tmux.wait_until(lambda r: any("MODES-SAME" in line for line in r),
                                           what="the shell after the signal")
                    status = next(int(line.split("EXIT=")[1].split()[0]) for line in rows
                                  if "EXIT=" in line)
                    self.assertIn(status, statuses)
                    self.assertTrue(tmux.cursor_visible())
                    self.assertEqual(rows[0], HEADING.ljust(COLUMNS))

    def test_resize_redraws_the_whole_screen(self):
        with TmuxSession(tcmon_command("--board=" + SCENE_25C), width=40, height=10) as tmux:
            tmux.wait_until(lambda r: "25.0" in r[2], what="the first pass")
            tmux.resize(COLUMNS, ROWS)
            expected = layout_with_fields({(m, i): "  25.0    " for m in (0, 1)
                                           for i in TEMPERATURE_ROW})
            tmux.wait_until(lambda r: r == expected, what="the whole screen after the resize")
            tmux.send("Escape")
            self.assertEqual(tmux.wait_for_exit(), 0)

    def test_stop_and_continue_redraws(self):
        # An interactive shell with job control, as a user has: the stop gives the terminal back
        # to the shell, fg gives it to tcmon again.
        with TmuxSession("bash --norc --noprofile -i", env={"PS1": "$ "}) as tmux:
            tmux.wait_until(lambda r: r[0].startswith("$"), what="the shell's prompt")
            tmux.send_text(tcmon_command("--board=" + SCENE_25C))
            tmux.send("Enter")
            expected = layout_with_fields({(m, i): "  25.0    " for m in (0, 1)
                                           for i in TEMPERATURE_ROW})
            tmux.wait_until(lambda r: r == expected, what="both modules")
            os.kill(tmux.child_pid("tcmon"), signal.SIGTSTP)
            tmux.wait_until(lambda r: any("Stopped" in line for line in r),
                            what="the shell's report of the stop")
            tmux.send_text("clear; fg")
            tmux.send("Enter")
            tmux.wait_until(lambda r: r == expected, what="the whole screen after fg")
            tmux.send("x")
            tmux.wait_until(lambda r: any(line.startswith("$") for line in r[20:]),
                            what="the prompt after the end")
            self.assertTrue(tmux.cursor_visible())


class SmallOrUnknownTerminal(unittest.TestCase):
    def test_terminal_smaller_than_80x25_shows_what_fits(self):
        with TmuxSession(tcmon_command("--board=" + SCENE_25C), width=40, height=10) as tmux:
            rows = tmux.wait_until(lambda r: "25.0" in r[2], what="the first pass")
            self.assertEqual(rows[0][:40], HEADING[:40])
            self.assertEqual(rows[2][:21], "TC #  1      25.0    ")
            tmux.send("Escape")
            self.assertEqual(tmux.wait_for_exit(), 0)

    def test_unknown_terminal_type_says_so_and_exits_1(self):
        with TmuxSession(tcmon_command("--board=" + SCENE_25C) + "; echo EXIT=$?; sleep 30",
                         env={"TERM": "no-such-terminal"}) as tmux:
            rows = tmux.wait_until(lambda r: "EXIT=1" in r[1], what="the message")
            self.assertTrue(rows[0].startswith("tcmon: "), rows[0])
            self.assertIn("no-such-terminal", rows[0] + rows[1])
            self.assertTrue(all(line.strip() == "" for line in rows[3:]))


class Temperatures(unittest.TestCase):
    def test_every_field_shows_the_cold_junction(self):
        with TmuxSession(tcmon_command("--board=" + SCENE_25C)) as tmux:
            expected = layout_with_fields({(m, i): "  25.0    " for m in (0, 1)
                                           for i in TEMPERATURE_ROW})
            rows = tmux.wait_until(lambda r: "25.0" in r[7][26:], what="both modules")
            self.assertEqual(rows, expected)
            tmux.send("Escape")
            self.assertEqual(tmux.wait_for_exit(), 0)

    def test_different_value_in_every_field(self):
        # Cold junction 25 degrees on both modules; thermocouple counts above the zero reference
        # chosen for a different temperature on every row (type K, gain 0.8).
        counts = {1: 33000, 2: 34000, 4: 36000, 5: 31000, 6: 40000, 7: 50000}
        scene = ["3=55032", "19=55032"]
        for tc_input, count in counts.items():
            scene.append(f"{tc_input}={count}")
            scene.append(f"{16 + tc_input}={count + 700}")
        # Worked out apart from the program, from the conversion rules in single precision.
        expected_text = {
            (0, 1): "  32.0    ", (0, 2): "  62.0    ", (0, 4): " 121.4    ", (0, 5): " -28.0    ",
            (0, 6): " 242.2    ", (0, 7): " 533.4    ", (1, 1): "  53.0    ", (1, 2): "  82.8    ",
            (1, 4): " 142.2    ", (1, 5): "  -7.0    ", (1, 6): " 263.5    ", (1, 7): " 553.5    ",
        }
        with TmuxSession(tcmon_command("--board=sim:" + ",".join(scene))) as tmux:
            rows = tmux.wait_until(lambda r: r[7][27:37].strip() not in ("", "Wait"),
                                   what="both modules")
            self.assertEqual(rows, layout_with_fields(expected_text))

    def test_board_that_never_answers_shows_markers_and_still_ends(self):
        with TmuxSession(tcmon_command("--board=sim:busy=stuck")) as tmux:
            rows = tmux.wait_until(lambda r: r[7][27:33] == "------", timeout_s=15,
                                   what="markers in both modules")
            for tc_input, row in TEMPERATURE_ROW.items():
                self.assertEqual(rows[row - 1][11:21], "------    ")
                self.assertEqual(rows[row - 1][27:37], "------    ")
            self.assertIn("797", rows[24])
            tmux.send("x")
            self.assertEqual(tmux.wait_for_exit(timeout_s=15), 0)


class CommandLine(unittest.TestCase):
    def run_tcmon(self, *args):
        return subprocess.run([TCMON, *args], capture_output=True, text=True, timeout=10,
                              stdin=subprocess.DEVNULL)

    def test_bad_option_says_why_in_two_lines_and_exits_2(self):
        for args in (["--frobnicate"], ["--board=nonsense"], ["--board=sim:7=70000"]):
            with self.subTest(args=args):
                result = self.run_tcmon(*args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 2, lines)
                self.assertTrue(lines[0].startswith("tcmon: "), lines)
                self.assertEqual(lines[1], "Try 'tcmon --help' for more information.")

    def test_help_and_version(self):
        self.assertIn("Usage: tcmon", self.run_tcmon("--help").stdout)
        version = self.run_tcmon("--version")
        self.assertEqual(version.returncode, 0)
        self.assertTrue(version.stdout.startswith("tcmon "))

    def test_ports_without_access_exits_1_and_draws_nothing(self):
        for board in ("--board=ports", "--board=devport"):
            with self.subTest(board=board):
                result = self.run_tcmon(board)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, "")
                self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)

    def test_redirected_input_and_output(self):
        with tempfile.TemporaryDirectory() as workdir:
            out_path = os.path.join(workdir, "out.txt")
            with open(out_path, "wb") as out:
                result = subprocess.run([TCMON, "--board=" + SCENE_25C], stdin=subprocess.DEVNULL,
                                        stdout=out, stderr=subprocess.PIPE, timeout=20)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(out_path, "rb") as out:
                text = out.read().decode("ascii")
        self.assertEqual(text, redirected_first_pass())

    def test_redirected_output_leaves_the_terminal_showing_what_it_showed(self):
        # Keys still come from the terminal, but nothing clears it or moves its cursor.
        command = "printf 'SHOWN BEFORE\\n'; " + tcmon_command("--board=" + SCENE_25C) + " >out"
        with TmuxSession(command) as tmux:
            def written():
                try:
                    with open(os.path.join(tmux.workdir, "out")) as out:
                        return out.read()
                except FileNotFoundError:
                    return ""

            deadline = time.monotonic() + 10
            while "25.0" not in written():
                self.assertLess(time.monotonic(), deadline, "no pass written to the file")
                time.sleep(0.02)
            tmux.send("q")
            self.assertEqual(tmux.wait_for_exit(), 0)
            rows = tmux.rows()
            self.assertEqual(rows[0].rstrip(), "SHOWN BEFORE")
            self.assertTrue(all(r.strip() == "" for r in rows[1:]), "\n".join(rows))
            self.assertEqual(tmux.cursor_row(), 1)

    def test_redirected_output_is_not_held_while_tcmon_waits_for_a_key(self):
        # Input that stays open and sends nothing: tcmon waits at its first key poll for good.
        process = subprocess.Popen([TCMON, "--board=" + SCENE_25C], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            expected = redirected_first_pass().encode("ascii")
            arrived = b""
            deadline = time.monotonic() + 15
            while len(arrived) < len(expected) and time.monotonic() < deadline:
                ready, _, _ = select.select([process.stdout], [], [], 0.5)
                if ready:
                    arrived += os.read(process.stdout.fileno(), 65536)
            self.assertIsNone(process.poll(), "tcmon is still waiting for a key")
            self.assertEqual(arrived, expected)
        finally:
            process.stdin.close()  # the end of input ends it at the key poll
            process.wait(timeout=20)
            process.stdout.close()
        self.assertEqual(process.returncode, 0)


def redirected_first_pass():
    """The start-up screen's texts and one pass of 25-degree fields, as redirected output."""
    labels = "".join(f"TC #  {n} \r\n" for n in range(1, 7))
    fields = "  25.0    " * 12
    return (HEADING + "\r\n\r\n" + labels + "Wait\r\nPress Esc to exit\r\n" + fields[:80] +
            "\r\n" + fields[80:])


if __name__ == "__main__":
    unittest.main()
