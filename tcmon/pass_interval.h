// The wait between passes of a run with a pass interval: each pass starts interval_s after the
// start of the one before, on the monotonic clock.
#pragma once

#include <chrono>
#include <functional>

#include "core/monotonic_clock.h"

namespace tcmon {

// How long a wait between passes sleeps at most before it looks up again: a screen run looks
// for a key as often as a pass does today; a headless run tells a watchdog it is alive.
inline constexpr std::chrono::milliseconds screen_look_ms{50};
inline constexpr std::chrono::milliseconds headless_look_ms{1000};

// How a wait between passes ended: at its deadline, or by what look_up saw (a key).
enum class IntervalWaitEnd { deadline, ended };

// Waits until deadline on clock: pause sleeps (and may come back early, for a signal: a
// rotation's or a reload's SIGHUP, a child's exit), then look_up does what comes between
// (the watchdog, a key, a reload) and gives true to end the wait. The deadline stays where it
// is whatever wakes the pauses, so a storm of signals never brings the next pass forward; a
// deadline already past gives the next pass at once, with one look_up.
IntervalWaitEnd wait_for_next_pass(core::MonotonicClock& clock,
                                   core::MonotonicClock::TimePoint deadline,
                                   std::chrono::milliseconds look_every,
                                   const std::function<void(std::chrono::microseconds)>& pause,
                                   const std::function<bool()>& look_up);

}  // namespace tcmon
