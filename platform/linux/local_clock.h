// The time of day from the system's local time, and pauses that keep the view drawn.
#pragma once

#include <time.h>

#include <chrono>

#include "console/clock.h"
#include "core/monotonic_clock.h"
#include "screen/view_hooks.h"

namespace linux_platform {

// How far past the wall clock's next hundredth pause_to_next_hundredth sleeps, so that the
// clock read on waking shows the new hundredth even when the sleep ends a little early.
inline constexpr std::chrono::microseconds past_hundredth_margin_us{100};

class LocalClock final : public console::Clock {
  public:
    // The wall clock as clock_gettime(CLOCK_REALTIME) gives it; a test passes its own.
    using WallClockRead = timespec (*)();
    static timespec system_wall_clock();

    LocalClock(core::MonotonicClock& clock, screen::ViewHooks& view,
               WallClockRead read_wall_clock = system_wall_clock)
        : clock_(clock), view_(view), read_wall_clock_(read_wall_clock) {}
    // Local time, the hundredths cut (not rounded) from the nanoseconds.
    console::TimeOfDay time_of_day() override;
    // Sleeps for duration in one sleep that a signal's byte on the wake pipe ends at once, so
    // that an end asked for by a signal is carried out without delay (a safe point: looked at
    // before each sleep), and a resize is drawn. A change the view holds back wakes the pause
    // when it falls due, so it is not left undrawn during a long pause.
    void pause(std::chrono::microseconds duration) override;
    // The hundredths step at every multiple of 10 ms of the wall clock: pauses until the next
    // one, plus past_hundredth_margin_us, on the monotonic clock.
    void pause_to_next_hundredth() override;
    // One pause, as long as the wall clock needs to reach the hundredth; none when it already
    // has (or went back).
    void pause_to_hundredths_after(long long from_hundredths, int steps) override;

  private:
    static console::TimeOfDay time_of_day_at(const timespec& wall_clock);

    core::MonotonicClock& clock_;
    screen::ViewHooks& view_;
    WallClockRead read_wall_clock_;
};

}  // namespace linux_platform
