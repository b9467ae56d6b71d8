// The seconds-since-midnight clock.
#include "console/clock.h"

namespace console {

// Turns readings of the clock into whole hundredths since midnight, on which differences and waits
// are exact, and converts to float seconds only as a last step. 12:34:56.78 becomes 4529678.
[[gnu::hot]] long long hundredths_since_midnight(const TimeOfDay& time) {
    return ((static_cast<long long>(time.hours) * 60 + time.minutes) * 60 + time.seconds) * 100 +
           time.hundredths;
}

[[gnu::hot]] long long hundredths_passed(long long from_hundredths, long long now_hundredths) {
    const long long passed = now_hundredths - from_hundredths;
    // From 8639990 to 5 the difference is -8639985, which becomes 15. A clock set back slightly
    // therefore counts as almost a day passed, which ends a wait early.
    return passed < 0 ? passed + hundredths_per_day : passed;
}

[[gnu::hot]] float seconds_from_hundredths(long long hundredths_since_midnight) {
    // The whole number of hundredths is exact; the division rounds to 64 significant bits first.
    long double seconds = static_cast<long double>(hundredths_since_midnight) / 100.0L;
    return static_cast<float>(seconds);
}

[[gnu::hot]] float seconds_since_midnight(const TimeOfDay& time) {
    return seconds_from_hundredths(hundredths_since_midnight(time));
}

[[gnu::hot]] float seconds_since_midnight(Clock& clock) {
    return seconds_since_midnight(clock.time_of_day());
}

void Clock::pause_to_hundredths_after(long long from_hundredths, int steps) {
    for (int step = 0; step < steps; ++step) {
        // Tested before each sleep, so a wait already over returns without sleeping, and steps of
        // 0 or less do not even read the clock.
        if (hundredths_passed(from_hundredths, hundredths_since_midnight(time_of_day())) >= steps) {
            return;
        }
        pause_to_next_hundredth();
    }
}

}  // namespace console
