// The one clock for waiting: a time that only goes forward, and a sleep on it. The handshake's
// bound, frame pacing, key timing, the demo board's time and the end pause all run on it; the
// time of day is a separate wall-clock concept.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace core {

class MonotonicClock {
  public:
    using Duration = std::chrono::steady_clock::duration;
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~MonotonicClock() = default;
    virtual TimePoint now() = 0;
    // Lets at least duration pass (a signal does not cut it short).
    virtual void sleep_for(Duration duration) = 0;
    // Waits on wake, with lock held, until it is notified or deadline has come on this clock.
    // May come back sooner, as a condition variable may: the caller looks at its state and the
    // time again. A clock that is not the system's cannot bound a real wait, so by default the
    // wait lasts at most a millisecond of real time.
    virtual void wait_until(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                            TimePoint deadline);
    // Lets duration pass, or less when wake_fd (the read end of a pipe the signal handlers
    // write to; -1 for none) has a byte to read first: true then. So one sleep, however long,
    // ends at once for a signal. A clock that cannot watch a descriptor sleeps the whole time.
    virtual bool sleep_until_woken(Duration duration, int wake_fd);
};

// The system's steady clock; the programs' clock.
class SteadyClock final : public MonotonicClock {
  public:
    // The system's monotonic clock, as steady_clock::now() reads it, without the hop through
    // the C++ library at every wake-up.
    [[gnu::hot]] TimePoint now() override;
    void sleep_for(Duration duration) override;
    void wait_until(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                    TimePoint deadline) override {
        wake.wait_until(lock, deadline);
    }
    // A poll of wake_fd with the duration as its timeout, taken up again after a signal that
    // left no byte (one whose handler does not wake).
    bool sleep_until_woken(Duration duration, int wake_fd) override;
};

}  // namespace core
