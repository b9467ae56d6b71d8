// The seconds-since-midnight clock.
#include "console/clock.h"

namespace console {

float seconds_since_midnight(Clock& clock) {
    TimeOfDay time = clock.time_of_day();
    long long hundredths =
        ((static_cast<long long>(time.hours) * 60 + time.minutes) * 60 + time.seconds) * 100 +
        time.hundredths;
    // The whole number of hundredths is exact; the division rounds to 64 significant bits first.
    long double seconds = static_cast<long double>(hundredths) / 100.0L;
    return static_cast<float>(seconds);
}

}  // namespace console
