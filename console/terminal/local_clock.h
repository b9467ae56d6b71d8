// The time of day from the system's local time, and pauses that keep the view drawn.
#pragma once

#include "console/platform.h"
#include "core/monotonic_clock.h"

namespace console::terminal {

class LocalClock final : public Clock {
  public:
    LocalClock(core::MonotonicClock& clock, ViewHooks& view) : clock_(clock), view_(view) {}
    // Local time, the hundredths cut (not rounded) from the nanoseconds.
    TimeOfDay time_of_day() override;
    // Sleeps for duration, drawing a frame when one is due (so a screen change made just
    // before a long pause is not left undrawn during it).
    void pause(std::chrono::microseconds duration) override;

  private:
    core::MonotonicClock& clock_;
    ViewHooks& view_;
};

}  // namespace console::terminal
