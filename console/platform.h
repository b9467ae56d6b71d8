// The narrow platform services the console code relies on. Each has a real implementation
// (console/terminal/, or the process services) and a fake for tests (console/testing/).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/keystroke.h"

namespace console {

// The keyboard queue: keystrokes in the order typed.
class KeyboardQueue {
  public:
    virtual ~KeyboardQueue() = default;
    // Whether a keystroke waits. Never blocks (a lone Esc may hold it for the short escape
    // timeout, to tell Esc from the start of a key sequence).
    virtual bool key_waiting() = 0;
    // Takes the next keystroke, waiting for one if none waits.
    virtual Keystroke take_key() = 0;
    // Drops every keystroke that waits.
    virtual void discard_waiting() = 0;
};

struct TimeOfDay {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;
};

// The local time of day, and ways to let time pass without spinning the processor.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual TimeOfDay time_of_day() = 0;
    virtual void pause(std::chrono::microseconds duration) = 0;
    // Sleeps until the time of day has just moved on to its next hundredth: the waits on the
    // clock wake once per step it takes, and no more often.
    virtual void pause_to_next_hundredth() = 0;
    // Sleeps until the time of day shows `steps` hundredths past from_hundredths (an earlier
    // reading of this clock, in hundredths since midnight), or later. A clock that can tell how
    // long that takes sleeps it at once; this one steps a hundredth at a time, at most `steps`
    // times, and stops early once the reading shows the time has come (or went back).
    virtual void pause_to_hundredths_after(long long from_hundredths, int steps);
};

// The longest redirected output is held back before it is written, so that a reader of the
// file or the pipe sees each pass as it is made.
inline constexpr std::chrono::milliseconds max_output_hold_ms{100};

// The bytes of standard input and output when they are redirected. Whether they are is found
// once at start, where the output sink and the key source are chosen.
class StandardStreams {
  public:
    virtual ~StandardStreams() = default;
    // One byte of redirected standard input, waiting for it; nullopt once input is exhausted.
    virtual std::optional<std::uint8_t> read_input_byte() = 0;
    // Bytes to redirected standard output. They may be held back a while, but a write that
    // finds bytes held max_output_hold_ms or longer writes everything out.
    virtual void write_output(std::string_view bytes) = 0;
    // Writes out what is held once it has been held max_output_hold_ms: for the pauses between
    // writes, so that output does not wait for the next one.
    virtual void flush_output_if_due() = 0;
    virtual void flush_output() = 0;
};

// What the console code asks of the terminal view: draw when a frame is due, draw now, ring.
class ViewHooks {
  public:
    virtual ~ViewHooks() = default;
    // The screen changed or the program is at a natural pause: draw if a frame is due.
    virtual void present_if_due() = 0;
    // Draw now: before a blocking wait, before the error stop's lines, at the end.
    virtual void present_now() = 0;
    // Character 7 to the terminal.
    virtual void ring_bell() = 0;
};

// The end of the process: puts the break setting and the terminal back and exits.
class ProcessControl {
  public:
    virtual ~ProcessControl() = default;
    [[noreturn]] virtual void exit_process(int exit_code) = 0;
    // The same, then signal_number raised again with its default action, so that the parent sees
    // the program ended by it (status 128 + N).
    [[noreturn]] virtual void end_by_signal(int signal_number) = 0;
    // One line (without its line end) on standard error: why the program ends as it does.
    virtual void report_error(std::string_view line) = 0;
    // What exit_process does before it exits, done now (and not again), so that lines reported
    // after it reach the terminal below the last screen.
    virtual void put_back_terminal() {}
};

}  // namespace console
