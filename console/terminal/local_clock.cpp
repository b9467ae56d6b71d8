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
    using std::chrono::steady_clock;
    const steady_clock::time_point end = steady_clock::now() + duration;
    for (;;) {
        view_.present_if_due();
        steady_clock::time_point now = steady_clock::now();
        if (now >= end) {
            return;
        }
        // Sleep in slices of a frame, so a frame that falls due is drawn on time.
        auto slice = std::min<steady_clock::duration>(end - now, min_frame_interval);
        auto seconds = std::chrono::duration_cast<std::chrono::seconds>(slice);
        timespec request{
            static_cast<time_t>(seconds.count()),
            static_cast<long>(
                std::chrono::duration_cast<std::chrono::nanoseconds>(slice - seconds).count())};
        ::nanosleep(&request, nullptr);  // a signal cuts it short: the loop sleeps the rest
    }
}

}  // namespace console::terminal
