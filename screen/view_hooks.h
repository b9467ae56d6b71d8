// What the screen service asks of the terminal view: draw when a frame is due, draw now, ring.
#pragma once

#include <optional>

#include "core/monotonic_clock.h"

namespace screen {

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
    // When present_if_due will show a change it is holding back now, so that a long pause
    // wakes for it; nullopt when nothing is held back.
    virtual std::optional<core::MonotonicClock::TimePoint> held_change_due() const {
        return std::nullopt;
    }
};

}  // namespace screen
