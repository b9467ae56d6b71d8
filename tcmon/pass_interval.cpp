// The wait between passes of a run with a pass interval.
#include "tcmon/pass_interval.h"

#include <algorithm>

namespace tcmon {

// Alternates look_up and pause until one of the two exits is met; look_up comes first, so it wins
// even when the deadline has passed, and the clock is read afresh after each pause.
IntervalWaitEnd wait_for_next_pass(core::MonotonicClock& clock,
                                   core::MonotonicClock::TimePoint deadline,
                                   std::chrono::milliseconds look_every,
                                   const std::function<void(std::chrono::microseconds)>& pause,
                                   const std::function<bool()>& look_up) {
    for (;;) {
        if (look_up()) {
            return IntervalWaitEnd::ended;
        }
        const core::MonotonicClock::TimePoint now = clock.now();
        if (now >= deadline) {
            return IntervalWaitEnd::deadline;
        }
        // Rounded up, since rounding down would turn the last fraction of a microsecond into
        // pauses of zero.
        const auto left = std::chrono::ceil<std::chrono::microseconds>(deadline - now);
        pause(std::min<std::chrono::microseconds>(left, look_every));
    }
}

}  // namespace tcmon
