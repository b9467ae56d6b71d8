"""End-to-end tests of the last screen: after the end the shell's output comes below the
program's text, nothing scrolls, and row 25 keeps what it shows."""

import os
import shlex
import signal
import time
import unittest

from program_texts import ADC_PROMPT, BOARD_NOTICE, HEADING
from tmux_session import COLUMNS, TmuxSession, binary

TCMON = binary("tcmon")
ADCVIEW = binary("adcview")
FUNCTION_KEY_LINE = "".join(f"{key:<8}" for key in range(1, 11)).rstrip()
# tcmon's lowest text is "Press Esc to exit" on row 22, adcview's display has it on row 23.
TCMON_LOWEST_TEXT_ROW = 22


def shell_after(*command):
    """The program, then a line from the shell that shows where its output lands."""
    program = " ".join(shlex.quote(a) for a in command)
    return "sh -c " + shlex.quote(program + "; echo AFTER; sleep 30")


def screen_rows(tmux):
    """Every row of the pane, the 26th and beyond included, and any that scrolled off above."""
    return [line.ljust(COLUMNS) for line in tmux.history().split("\n")]


def assert_nothing_scrolled(test, tmux, rows):
    """rows (from screen_rows) start with the pane's top row: nothing went into its history."""
    test.assertEqual(rows[:25], tmux.rows())


def row_of(rows, text):
    return next(i + 1 for i, line in enumerate(rows) if line.startswith(text))


def wait_for_after(tmux, timeout_s=10.0):
    """All rows once the shell's AFTER is on the screen, on any row of the pane."""
    deadline = time.monotonic() + timeout_s
    while True:
        rows = screen_rows(tmux)
        if any(line.startswith("AFTER") for line in rows):
            return rows
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for the shell's output; screen was:\n" +
                                 "\n".join(line.rstrip() for line in rows))
        time.sleep(0.02)


class StuckBoardNotice(unittest.TestCase):
    def check_end(self, end, height, shell_row):
        with TmuxSession(shell_after(TCMON, "--board=sim:busy=stuck"), height=height) as tmux:
            tmux.wait_until(lambda r: r[24].startswith(BOARD_NOTICE) and r[0].startswith(HEADING),
                            timeout_s=15, what="the notice on row 25")
            end(tmux)
            rows = wait_for_after(tmux)
            assert_nothing_scrolled(self, tmux, rows)
            self.assertEqual(rows[0].rstrip(), HEADING)
            self.assertEqual(rows[24].rstrip(), BOARD_NOTICE)
            # The shell's first line after the program's (its report of a signal, or AFTER).
            first_shell_row = next(row for row in range(TCMON_LOWEST_TEXT_ROW + 1, len(rows) + 1)
                                   if row != 25 and rows[row - 1].strip())
            self.assertEqual(first_shell_row, shell_row)
            self.assertGreaterEqual(row_of(rows, "AFTER"), shell_row)
            self.assertTrue(tmux.cursor_visible())

    def test_key_end_keeps_heading_and_notice(self):
        self.check_end(lambda tmux: tmux.send("Escape"), 25, TCMON_LOWEST_TEXT_ROW + 1)

    def test_sigterm_keeps_heading_and_notice(self):
        self.check_end(lambda tmux: os.kill(tmux.child_pid("tcmon"), signal.SIGTERM), 25,
                       TCMON_LOWEST_TEXT_ROW + 1)

    def test_taller_terminal_puts_the_shell_on_row_26(self):
        self.check_end(lambda tmux: tmux.send("Escape"), 30, 26)


class AdcviewEnds(unittest.TestCase):
    def test_display_end_with_function_key_line_keeps_row_25(self):
        with TmuxSession(shell_after(ADCVIEW, "--board=sim:0=32768")) as tmux:
            tmux.wait_until(lambda r: r[0].startswith(ADC_PROMPT), what="the prompt")
            tmux.send("C-t")
            tmux.wait_until(lambda r: r[24].rstrip() == FUNCTION_KEY_LINE,
                            what="the function-key line")
            tmux.send_text("797")
            tmux.send("Enter")
            tmux.wait_until(lambda r: r[9].startswith("Digital"), what="the display")
            tmux.send("Escape")
            rows = wait_for_after(tmux)
            assert_nothing_scrolled(self, tmux, rows)
            self.assertEqual(rows[4].split("count")[0].rstrip(), "Channel 0")
            self.assertEqual(rows[24].rstrip(), FUNCTION_KEY_LINE)
            self.assertEqual(row_of(rows, "AFTER"), 24)  # below "Press Esc to exit"
            self.assertTrue(tmux.cursor_visible())

    def test_break_stop_leaves_the_cursor_after_its_last_line(self):
        with TmuxSession(shell_after(ADCVIEW, "--board=sim:0=32768")) as tmux:
            tmux.wait_until(lambda r: r[0].startswith(ADC_PROMPT), what="the prompt")
            tmux.send_text("79")
            tmux.send("C-c")
            tmux.wait_until(lambda r: "Hit any key" in r[1], what="the final wait")
            # Keys pressed during the short pause before the wait are dropped: send until the
            # shell goes on.
            rows = None
            deadline = time.monotonic() + 10
            while rows is None:
                tmux.send("z")
                try:
                    rows = wait_for_after(tmux, timeout_s=0.3)
                except AssertionError:
                    if time.monotonic() > deadline:
                        raise
            assert_nothing_scrolled(self, tmux, rows)
            self.assertEqual(rows[0].rstrip(), ADC_PROMPT + "79*Break*")
            self.assertEqual(rows[1].rstrip(), "Hit any key to return to system")
            self.assertEqual(row_of(rows, "AFTER"), 3)
            self.assertTrue(tmux.cursor_visible())


if __name__ == "__main__":
    unittest.main()
