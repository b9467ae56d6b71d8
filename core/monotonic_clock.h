// The one clock for waiting: a time that only goes forward, and a sleep on it. The handshake's
// bound, frame pacing, key timing, the demo board's time and the end pause all run on it; the
// time of day is a separate wall-clock concept.
#pragma once

#include <chrono>

namespace core {

class MonotonicClock {
  public:
    using Duration = std::chrono::steady_clock::duration;
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~MonotonicClock() = default;
    virtual TimePoint now() = 0;
    // Lets at least duration pass (a signal does not cut it short).
    virtual void sleep_for(Duration duration) = 0;
};

// The system's steady clock; the programs' clock.
class SteadyClock final : public MonotonicClock {
  public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }
    void sleep_for(Duration duration) override;
};

}  // namespace core
