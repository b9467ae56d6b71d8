// Fakes of the platform services for unit tests.
#include "console/testing/fakes.h"

namespace console::testing {

TimeOfDay SettableClock::time_of_day() {
    // Units are split off from the smallest up: 372304 gives 4 hundredths, 3 seconds, 2 minutes
    // and 1 hour.
    long long h = now_hundredths_;
    TimeOfDay time;
    time.hundredths = static_cast<int>(h % 100);
    h /= 100;
    time.seconds = static_cast<int>(h % 60);
    h /= 60;
    time.minutes = static_cast<int>(h % 60);
    time.hours = static_cast<int>(h / 60);
    return time;
}

void SettableClock::pause(std::chrono::microseconds duration) {
    ++pauses_;
    long long step = duration.count() / 10000;
    // 25 ms adds 2 hundredths and 3 ms adds 1; set_hundredths wraps at midnight, so 8639999 plus 1
    // becomes 0.
    set_hundredths(now_hundredths_ + (step < 1 ? 1 : step));
}

}  // namespace console::testing
