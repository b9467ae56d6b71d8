// The system's steady clock and its sleeps.
#include "core/monotonic_clock.h"

#include <poll.h>
#include <time.h>

#include <cerrno>
#include <thread>

namespace core {

void MonotonicClock::wait_until(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                                TimePoint deadline) {
    if (now() < deadline) {
        wake.wait_for(lock, std::chrono::milliseconds(1));
    }
}

bool MonotonicClock::sleep_until_woken(Duration duration, int) {
    sleep_for(duration);
    return false;
}

MonotonicClock::TimePoint SteadyClock::now() {
    timespec reading{};
    ::clock_gettime(CLOCK_MONOTONIC, &reading);
    return TimePoint(std::chrono::seconds(reading.tv_sec) +
                     std::chrono::nanoseconds(reading.tv_nsec));
}

void SteadyClock::sleep_for(Duration duration) {
    // Sleeps the rest again after a signal, so the whole duration passes.
    std::this_thread::sleep_for(duration);
}

[[gnu::hot]] bool SteadyClock::sleep_until_woken(Duration duration, int wake_fd) {
    // The poll's timeout runs on the monotonic clock, as now() does.
    const TimePoint end = now() + duration;
    pollfd wake{wake_fd, POLLIN, 0};
    const nfds_t count = wake_fd >= 0 ? 1 : 0;
    for (;;) {
        const Duration left = end - now();
        if (left <= Duration::zero()) {
            return false;
        }
        const auto left_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec timeout{static_cast<time_t>(left_ns / 1'000'000'000),
                               static_cast<long>(left_ns % 1'000'000'000)};
        const int ready = ::ppoll(&wake, count, &timeout, nullptr);
        if (ready > 0 && (wake.revents & POLLIN) != 0) {
            return true;
        }
        if (ready == 0) {
            return false;
        }
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // A descriptor that cannot be watched (closed, in error): the plain sleep, so that the
        // caller never spins on it.
        sleep_for(left);
        return false;
    }
}

}  // namespace core
