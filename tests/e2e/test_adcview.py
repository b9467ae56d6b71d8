"""End-to-end tests of adcview in a real terminal (tmux at 80x25)."""

import os
import shlex
import unittest

from program_texts import ADC_PROMPT, ADC_RANGE
from tmux_session import COLUMNS, ROWS, TmuxSession, binary

ADCVIEW = binary("adcview")
# Channel 0 at 0 V, channel 1 at the bottom of the range, channel 2 half a count above 0 V on
# average, channel 3 at the top; the digital input on.
SCENE = "sim:0=32768,16=0,32=32768/32769,48=65535,din=on"


def adcview_command(*args):
    return " ".join(shlex.quote(a) for a in [ADCVIEW, *args])


def display_layout(channel_rows, digital_input):
    rows = [" " * COLUMNS for _ in range(ROWS)]
    for channel, (count, voltage) in enumerate(channel_rows):
        rows[4 + channel] = f"Channel {channel}  count = {count}    voltage ={voltage}".ljust(COLUMNS)
    rows[9] = ("Digital input is " + digital_input).ljust(COLUMNS)
    rows[22] = (" " * 29 + "Press Esc to exit").ljust(COLUMNS)
    return rows


class AddressEntry(unittest.TestCase):
    def test_screen_after_two_refusals(self):
        with TmuxSession(adcview_command("--board=" + SCENE)) as tmux:
            tmux.wait_until(lambda r: r[0].startswith(ADC_PROMPT), what="the prompt")
            tmux.send_text("12")
            tmux.send("Enter")
            tmux.send_text("800")
            tmux.send("Enter")
            rows = tmux.wait_until(lambda r: r[4].startswith(ADC_PROMPT), what="the third prompt")
            expected = [ADC_PROMPT + "12", ADC_RANGE, ADC_PROMPT + "800", ADC_RANGE, ADC_PROMPT]
            self.assertEqual([r.rstrip() for r in rows[:5]], [e.rstrip() for e in expected])
            self.assertTrue(all(r.strip() == "" for r in rows[5:]))

    def test_refused_line_and_redo_from_start(self):
        with TmuxSession(adcview_command("--board=" + SCENE)) as tmux:
            tmux.wait_until(lambda r: r[0].startswith(ADC_PROMPT), what="the prompt")
            tmux.send_text("1E39")
            tmux.send("Enter")
            rows = tmux.wait_until(lambda r: r[4].startswith(ADC_PROMPT), what="the prompt again")
            expected = [ADC_PROMPT + "1E39", "", "Overflow", "Redo from start", ADC_PROMPT]
            self.assertEqual([r.rstrip() for r in rows[:5]], [e.rstrip() for e in expected])

    def test_ctrl_t_shows_and_hides_the_function_key_line(self):
        with TmuxSession(adcview_command("--board=" + SCENE)) as tmux:
            tmux.wait_until(lambda r: r[0].startswith(ADC_PROMPT), what="the prompt")
            tmux.send_text("79")
            tmux.send("C-t")
            rows = tmux.wait_until(lambda r: r[24].startswith("1"), what="the function-key line")
            expected = "".join(str(k).ljust(8) for k in range(1, 10)) + "10"
            self.assertEqual(rows[24].rstrip(), expected)
            self.assertEqual(rows[0].rstrip(), ADC_PROMPT + "79")
            tmux.send("C-t")
            rows = tmux.wait_until(lambda r: r[24].strip() == "", what="row 25 blank again")
            self.assertEqual(rows[0].rstrip(), ADC_PROMPT + "79")
            tmux.send_text("7")
            tmux.send("Enter")
            tmux.wait_until(lambda r: r[4].startswith("Channel 0"), what="the display")

    def test_ctrl_c_during_entry_is_the_break_stop(self):
        with TmuxSession(adcview_command("--board=" + SCENE)) as tmux:
            tmux.wait_until(lambda r: r[0].startswith(ADC_PROMPT), what="the prompt")
            tmux.send_text("79")
            tmux.send("C-c")
            rows = tmux.wait_until(lambda r: "Hit any key" in r[1], what="the final wait")
            self.assertEqual(rows[0].rstrip(), ADC_PROMPT + "79*Break*")
            self.assertEqual(rows[1].rstrip(), "Hit any key to return to system")
            self.assertFalse(tmux.ended())
            # Keys pressed during the short pause before the wait are dropped: send until it ends.
            self.assertEqual(tmux.wait_for_exit_sending("z"), 130)
            self.assertTrue(tmux.cursor_visible())


class Display(unittest.TestCase):
    def test_display_cell_for_cell_and_only_esc_ends_it(self):
        with TmuxSession(adcview_command("--board=" + SCENE)) as tmux:
            tmux.wait_until(lambda r: r[0].startswith(ADC_PROMPT), what="the prompt")
            tmux.send_text("797")
            tmux.send("Enter")
            expected = display_layout([("32768", " 0.0000"), ("    0", "-5.0000"),
                                       ("32769", " 0.0001"), ("65535", " 4.9999")], "ON ")
            rows = tmux.wait_until(lambda r: r[9].startswith("Digital"), what="the display")
            self.assertEqual(rows, expected)
            for key in ("a", "F1", "Enter", "Up"):
                tmux.send(key)
            tmux.wait_until(lambda r: r[9].startswith("Digital"), what="the display")
            self.assertFalse(tmux.ended())
            self.assertEqual(tmux.rows(), expected)
            tmux.send("Escape")
            self.assertEqual(tmux.wait_for_exit(), 0)
            self.assertTrue(tmux.cursor_visible())
            self.assertIn("Channel 3  count = 65535", tmux.history())

    def test_address_that_misses_the_board_shows_markers(self):
        with TmuxSession(adcview_command("--board=sim")) as tmux:
            tmux.wait_until(lambda r: r[0].startswith(ADC_PROMPT), what="the prompt")
            tmux.send_text("769")
            tmux.send("Enter")
            rows = tmux.wait_until(lambda r: "-----" in r[7], timeout_s=15, what="markers")
            for channel in range(4):
                self.assertEqual(rows[4 + channel].rstrip(),
                                 f"Channel {channel}  count = -----    voltage =-------")
            self.assertEqual(rows[24].rstrip(), "Board at port 769 does not answer")
            tmux.send("Escape")
            self.assertEqual(tmux.wait_for_exit(timeout_s=10), 0)


class TypedAhead(unittest.TestCase):
    def test_enter_typed_before_the_start_ends_the_line_and_ctrl_j_after_it_does_not(self):
        # adcview starts once the shell's terminal has echoed the line typed ahead, Enter
        # included: the terminal then holds "12" and the line feed it made of the Enter key.
        command = ("while [ ! -e go ]; do sleep 0.02; done; " +
                   adcview_command("--board=" + SCENE))
        with TmuxSession(command) as tmux:
            tmux.send_text("12")
            tmux.send("Enter")
            tmux.wait_until(lambda r: r[0].startswith("12") and tmux.cursor_row() == 1,
                            what="the echo of the line typed ahead")
            open(os.path.join(tmux.workdir, "go"), "w").close()
            rows = tmux.wait_until(lambda r: r[2].startswith(ADC_PROMPT), what="the second prompt")
            self.assertEqual([r.rstrip() for r in rows[:3]],
                             [ADC_PROMPT + "12", ADC_RANGE, ADC_PROMPT.rstrip()])
            # Typed now, Ctrl-J does nothing: "79", Ctrl-J, "7" is the one entry 797.
            tmux.send_text("79")
            tmux.send("C-j")
            tmux.send_text("7")
            tmux.send("Enter")
            rows = tmux.wait_until(lambda r: r[9].startswith("Digital") or ADC_RANGE in r[3],
                                   what="the display or a refusal")
            self.assertTrue(rows[9].startswith("Digital input is ON"), "\n".join(rows))
            tmux.send("Escape")
            self.assertEqual(tmux.wait_for_exit(), 0)


class RedirectedInput(unittest.TestCase):
    def test_piped_address_then_input_runs_out(self):
        command = "printf '7 97\\r\\n' | " + adcview_command("--board=" + SCENE)
        with TmuxSession("sh -c " + shlex.quote(command + "; echo EXIT=$?; sleep 30")) as tmux:
            rows = tmux.wait_until(lambda r: any("EXIT=" in line for line in r), what="the end")
            self.assertIn("EXIT=0", "\n".join(rows))
            self.assertEqual(rows[4].rstrip(), "Channel 0  count = 32768    voltage = 0.0000")
            self.assertTrue(tmux.cursor_visible())

    def test_echoed_address_ends_at_its_line_feed(self):
        command = "echo 797 | " + adcview_command("--board=" + SCENE)
        with TmuxSession("sh -c " + shlex.quote(command + "; echo EXIT=$?; sleep 30")) as tmux:
            rows = tmux.wait_until(lambda r: any("EXIT=" in line for line in r), what="the end")
            self.assertIn("EXIT=0", "\n".join(rows))
            expected = display_layout([("32768", " 0.0000"), ("    0", "-5.0000"),
                                       ("32769", " 0.0001"), ("65535", " 4.9999")], "ON ")
            self.assertEqual(rows[4:10], expected[4:10])
            self.assertNotIn("Input past end of file", "\n".join(rows))

    def test_input_that_runs_out_during_entry(self):
        command = "printf '79' | " + adcview_command("--board=" + SCENE)
        with TmuxSession("sh -c " + shlex.quote(command + "; echo EXIT=$?; sleep 30")) as tmux:
            rows = tmux.wait_until(lambda r: any("EXIT=" in line for line in r), what="the end")
            text = "\n".join(rows)
            self.assertIn("Input past end of file in module adcview  at address ", text)
            self.assertIn("EXIT=1", text)


if __name__ == "__main__":
    unittest.main()
