// A monotonic clock for tests whose time moves only when a test advances it or the code sleeps,
// so that waits run in simulated time and their bounds can be asserted exactly.
#pragma once

#include <chrono>
#include <cstddef>

#include "core/monotonic_clock.h"

namespace core::testing {

class ManualClock final : public MonotonicClock {
  public:
    // Starts well away from the epoch, so that a time point of zero is never "now".
    TimePoint now() override { return now_; }
    void sleep_for(Duration duration) override {
        ++sleeps_;
        slept_ += duration;
        now_ += duration;
    }

    void advance(Duration step) { now_ += step; }
    // How often and how long the code slept.
    std::size_t sleeps() const { return sleeps_; }
    Duration slept() const { return slept_; }

  private:
    TimePoint now_ = TimePoint{} + std::chrono::seconds(100);
    std::size_t sleeps_ = 0;
    Duration slept_{};
};

}  // namespace core::testing
