// The time of day from the system's local time.
#include "platform/linux/local_clock.h"

#include <time.h>

#include <algorithm>
#include <optional>

#include "console/clock.h"
#include "core/orderly_end.h"
#include "platform/linux/signal_events.h"

namespace linux_platform {

namespace {
constexpr long nanoseconds_per_hundredth = 10'000'000;
}  // namespace

[[gnu::hot]] timespec LocalClock::system_wall_clock() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

[[gnu::hot]] console::TimeOfDay LocalClock::time_of_day() {
    return time_of_day_at(read_wall_clock_());
}

[[gnu::hot]] console::TimeOfDay LocalClock::time_of_day_at(const timespec& now) {
    if (now.tv_sec != broken_down_second_) {
        tm local{};
        ::localtime_r(&now.tv_sec, &local);
        broken_down_.hours = local.tm_hour;
        broken_down_.minutes = local.tm_min;
        broken_down_.seconds = std::min(local.tm_sec, 59);  // a leap second stays in the minute
        broken_down_second_ = now.tv_sec;
    }
    console::TimeOfDay time = broken_down_;
    time.hundredths = static_cast<int>(now.tv_nsec / nanoseconds_per_hundredth);
    return time;
}

[[gnu::hot]] void LocalClock::pause(std::chrono::microseconds duration) {
    using TimePoint = core::MonotonicClock::TimePoint;
    const TimePoint end = clock_.now() + duration;
    for (;;) {
        core::honour_end_request();
        view_.present_if_due();
        const TimePoint now = clock_.now();
        if (now >= end) {
            return;
        }
        TimePoint wake_at = end;
        if (const std::optional<TimePoint> due = view_.held_change_due()) {
            if (*due > now && *due < wake_at) {
                wake_at = *due;
            }
        }
        if (clock_.sleep_until_woken(wake_at - now, wake_fd())) {
            // The flags the handlers set say what came; the pipe only had to wake the sleep.
            drain_wake_fd();
            carry_out_reopen_request();
        }
    }
}

[[gnu::hot]] void LocalClock::pause_to_hundredths_after(long long from_hundredths, int steps) {
    const timespec wall_clock = read_wall_clock_();
    const long long passed = console::hundredths_passed(
        from_hundredths, console::hundredths_since_midnight(time_of_day_at(wall_clock)));
    if (passed >= steps) {
        return;
    }
    const long long to_target_ns = (steps - passed) * nanoseconds_per_hundredth -
                                   wall_clock.tv_nsec % nanoseconds_per_hundredth;
    // Rounded up to whole microseconds, so the sleep never ends short of the step.
    pause(std::chrono::microseconds((to_target_ns + 999) / 1000) + past_hundredth_margin_us);
}

void LocalClock::pause_to_next_hundredth() {
    const long to_next_step_ns =
        nanoseconds_per_hundredth - read_wall_clock_().tv_nsec % nanoseconds_per_hundredth;
    // Rounded up to whole microseconds, so the sleep never ends short of the step.
    pause(std::chrono::microseconds((to_next_step_ns + 999) / 1000) + past_hundredth_margin_us);
}

}  // namespace linux_platform
