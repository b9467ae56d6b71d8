// The keyboard queue on a terminal: bytes read from it in raw mode, decoded into keystrokes.
//
// Looking for a key with none typed costs a flag test and a clock read: the terminal itself is
// looked at (poll and read) at most once every look_interval. The break key arrives as SIGINT
// and queues the break keystroke (0, 0). A line feed among the bytes typed ahead of the raw
// mode, under modes that turned CR into LF, is the Enter key.
#pragma once

#include <chrono>
#include <deque>

#include "core/monotonic_clock.h"
#include "keys/keyboard_queue.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_state.h"
#include "screen/view_hooks.h"

namespace terminal {

// How often key_waiting looks at the terminal when nothing is typed.
inline constexpr std::chrono::microseconds look_interval{1000};

class TerminalKeyboard final : public keys::KeyboardQueue {
  public:
    // input_fd: the terminal keys are read from, or -1 when standard input is not one (then
    // only the break key can come). wake_fd: the signal self-pipe, or -1. take_key presents
    // the view before it blocks. typed_ahead: what already waited on input_fd when its raw
    // mode was set.
    TerminalKeyboard(int input_fd, int wake_fd, KeyTable table, core::MonotonicClock& clock,
                     screen::ViewHooks& view, TypedAhead typed_ahead = {});

    // Never blocks, except that a lone Esc (or half a key sequence) is waited out, at most
    // escape_timeout_ms, to tell what it is.
    bool key_waiting() override;
    // Draws the view, then waits for a keystroke. Once the terminal has gone (end of input or
    // an error), the break keystroke comes instead of waiting for ever. The hangup asks for the
    // end by SIGHUP, unless the run has work without a terminal; every look and wait is a safe
    // point for the end asked for.
    keys::Keystroke take_key() override;
    // Drops the keystrokes typed so far, a key sequence in progress included.
    void discard_waiting() override;

  private:
    enum class WaitLimit { until_deadline, none };
    void take_signals();
    void read_available(core::MonotonicClock::TimePoint now);
    bool read_once(core::MonotonicClock::TimePoint now);
    void wait_for_bytes(WaitLimit limit);
    void finish_held_sequence();

    int input_fd_;
    int wake_fd_;
    KeyDecoder decoder_;
    core::MonotonicClock& clock_;
    screen::ViewHooks& view_;
    std::deque<keys::Keystroke> keys_;
    TypedAhead typed_ahead_left_;
    core::MonotonicClock::TimePoint next_look_{};
    bool input_ended_ = false;
};

}  // namespace terminal
