"""End-to-end tests of tcmon on terminal types other than the usual one: padding, no cursor."""

import os
import shlex
import unittest

from program_texts import HEADING, SCENE_25C
from tmux_session import TmuxSession, binary

TCMON = binary("tcmon")


def tcmon_command(*args):
    return " ".join(shlex.quote(a) for a in [TCMON, *args])


def pane_text(history):
    """The lines that are not blank."""
    return [line for line in history.split("\n") if line.strip()]


class TerminalTypes(unittest.TestCase):
    def test_padding_of_a_vt100_is_not_shown(self):
        # vt100's entry pads sgr0 with $<2> and cup with $<5>: delays for the terminal, not text.
        with TmuxSession(tcmon_command("--board=" + SCENE_25C), env={"TERM": "vt100"}) as tmux:
            tmux.wait_until(lambda r: "25.0" in r[2], what="the first pass")
            tmux.send("Escape")
            self.assertEqual(tmux.wait_for_exit(), 0)
            history = tmux.history()
            self.assertIn(HEADING, history)
            self.assertIn("Press Esc to exit", history)
            self.assertNotIn("$<", history)

    def test_terminal_without_cursor_addressing_is_refused_before_drawing(self):
        with TmuxSession(tcmon_command("--board=" + SCENE_25C), env={"TERM": "dumb"}) as tmux:
            self.assertEqual(tmux.wait_for_exit(), 1)
            self.assertEqual(pane_text(tmux.history()), [
                'tcmon: TERM "dumb" cannot place the cursor, so the screen cannot be drawn'])

    def test_terminal_without_cursor_addressing_serves_a_redirected_run(self):
        # Nothing is drawn when standard output is a file, so the terminal type does not matter.
        # Keys come from the terminal in the first run, from /dev/null (as under cron) in the
        # second, which ends at its first key poll.
        for redirection, keys_from_terminal in [(">out.txt", True), ("</dev/null >out.txt", False)]:
            with self.subTest(redirection=redirection):
                command = tcmon_command("--board=" + SCENE_25C) + " " + redirection
                with TmuxSession(command, env={"TERM": "dumb"}) as tmux:
                    if keys_from_terminal:
                        self.assertEqual(tmux.wait_for_exit_sending("q"), 0)
                    else:
                        self.assertEqual(tmux.wait_for_exit(), 0)
                    # Nothing is drawn on the terminal (a q sent as the program ends may echo).
                    self.assertNotIn("Thermometer", tmux.history())
                    with open(os.path.join(tmux.workdir, "out.txt"), encoding="latin-1") as out:
                        text = out.read()
                    self.assertIn(HEADING, text)
                    self.assertIn("25.0", text)


if __name__ == "__main__":
    unittest.main()
