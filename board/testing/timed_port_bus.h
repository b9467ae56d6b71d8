// A port bus for tests on which every access takes a fixed time of a manual clock, as each
// access of a real bus takes its microsecond or so: waits on the bus then run in simulated time.
#pragma once

#include "board/port_bus.h"
#include "core/testing/manual_clock.h"

namespace board::testing {

class TimedPortBus final : public PortBus {
  public:
    TimedPortBus(PortBus& inner, core::testing::ManualClock& clock,
                 core::MonotonicClock::Duration access_time)
        : inner_(inner), clock_(clock), access_time_(access_time) {}

    std::uint8_t read_port(std::uint16_t port) override {
        clock_.advance(access_time_);
        return inner_.read_port(port);
    }
    void write_port(std::uint16_t port, std::uint8_t value) override {
        clock_.advance(access_time_);
        inner_.write_port(port, value);
    }

  private:
    PortBus& inner_;
    core::testing::ManualClock& clock_;
    core::MonotonicClock::Duration access_time_;
};

}  // namespace board::testing
