// The system's steady clock and its sleep.
#include "core/monotonic_clock.h"

#include <thread>

namespace core {

void MonotonicClock::wait_until(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                                TimePoint deadline) {
    if (now() < deadline) {
        wake.wait_for(lock, std::chrono::milliseconds(1));
    }
}

void SteadyClock::sleep_for(Duration duration) {
    // Sleeps the rest again after a signal, so the whole duration passes.
    std::this_thread::sleep_for(duration);
}

}  // namespace core
