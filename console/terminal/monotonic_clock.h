// A clock that only goes forward, for frame pacing and key timing; tests set their own.
#pragma once

#include <chrono>

namespace console::terminal {

class MonotonicClock {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~MonotonicClock() = default;
    virtual TimePoint now() = 0;
};

class SteadyClock final : public MonotonicClock {
  public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }
};

}  // namespace console::terminal
