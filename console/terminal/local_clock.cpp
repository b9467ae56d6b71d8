// The time of day from the system's local time.
#include "console/terminal/local_clock.h"

#include <time.h>

#include <algorithm>

#include "console/terminal/frame_pacing.h"

namespace console::terminal {

TimeOfDay LocalClock::time_of_day() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    TimeOfDay time;
    time.hours = local.tm_hour;
    time.minutes = local.tm_min;
    time.seconds = std::min(local.tm_sec, 59);  // a leap second stays within the minute
    time.hundredths = static_cast<int>(now.tv_nsec / 10'000'000);
    return time;
}

void LocalClock::pause(std::chrono::microseconds duration) {
    const core::MonotonicClock::TimePoint end = clock_.now() + duration;
    for (;;) {
        view_.present_if_due();
        const core::MonotonicClock::TimePoint now = clock_.now();
        if (now >= end) {
            return;
        }
        // Sleep in slices of a frame, so a frame that falls due is drawn on time.
        clock_.sleep_for(std::min<core::MonotonicClock::Duration>(end - now, min_frame_interval));
    }
}

}  // namespace console::terminal
