// The ports the two programs ask for, and a board's bus behind the system-call seam's fake.
#pragma once

#include <cstdint>

#include "board/port_bus.h"
#include "board/port_gate.h"
#include "core/testing/fake_system_calls.h"

namespace board::testing {

inline constexpr PortRange tcmon_ports{796, 798};
inline constexpr PortRange adcview_ports{768, 798};

// A bus as the hardware behind the fake's port instructions.
class BusHardware final : public core::testing::PortHardware {
  public:
    explicit BusHardware(PortBus& bus) : bus_(bus) {}
    std::uint8_t read_port(std::uint16_t port) override { return bus_.read_port(port); }
    void write_port(std::uint16_t port, std::uint8_t value) override {
        bus_.write_port(port, value);
    }

  private:
    PortBus& bus_;
};

}  // namespace board::testing
