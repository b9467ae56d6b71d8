// A manual clock on which an ending signal arrives once a given time has been slept: the end is
// asked for as a signal handler would, so that a test can see how soon a wait takes it up. A
// sleep that the wake pipe ends stops at the signal; any other sleep lasts its whole time.
#pragma once

#include <optional>

#include "core/orderly_end.h"
#include "core/testing/manual_clock.h"

namespace core::testing {

class SignallingClock final : public MonotonicClock {
  public:
    SignallingClock(int signal_number, Duration signal_after)
        : signal_number_(signal_number), signal_after_(signal_after) {}
    TimePoint now() override { return clock_.now(); }
    void sleep_for(Duration duration) override {
        clock_.sleep_for(duration);
        if (!signal_time && clock_.slept() >= signal_after_) {
            signal_time = clock_.now();
            request_end_by_signal(signal_number_);
        }
    }
    // The signal's byte on the wake pipe ends this sleep at once: it lasts until the signal
    // when that comes first.
    bool sleep_until_woken(Duration duration, int) override {
        if (signal_time || clock_.slept() + duration < signal_after_) {
            sleep_for(duration);
            return false;
        }
        sleep_for(signal_after_ - clock_.slept());
        return true;
    }
    Duration slept() const { return clock_.slept(); }

    // When the signal came, once it has.
    std::optional<TimePoint> signal_time;

  private:
    ManualClock clock_;
    int signal_number_;
    Duration signal_after_;
};

}  // namespace core::testing
