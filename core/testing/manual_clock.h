// A monotonic clock for tests whose time moves only when a test advances it or the code sleeps,
// so that waits run in simulated time and their bounds can be asserted exactly. Another thread
// may read it and wait on it while the test advances it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>

#include "core/monotonic_clock.h"

namespace core::testing {

class ManualClock final : public MonotonicClock {
  public:
    // Starts well away from the epoch, so that a time point of zero is never "now".
    TimePoint now() override { return TimePoint(Duration(now_.load())); }
    void sleep_for(Duration duration) override {
        ++sleeps_;
        slept_ += duration;
        now_ += duration.count();
    }
    // Time does not move by itself: the wait ends when notified, or at the first look after an
    // advance has taken the time to its deadline.
    void wait_until(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                    TimePoint deadline) override {
        ++waits_;
        MonotonicClock::wait_until(wake, lock, deadline);
    }

    void advance(Duration step) { now_ += step.count(); }
    // How often and how long the code slept; how many waits it began.
    std::size_t sleeps() const { return sleeps_; }
    Duration slept() const { return slept_; }
    std::size_t waits() const { return waits_.load(); }

  private:
    std::atomic<Duration::rep> now_{Duration(std::chrono::seconds(100)).count()};
    std::size_t sleeps_ = 0;
    Duration slept_{};
    std::atomic<std::size_t> waits_{0};
};

}  // namespace core::testing
