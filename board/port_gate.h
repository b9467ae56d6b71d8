// The set of ports a program may touch, and the gate that keeps every access inside it.
//
// Invariant: an access to a port outside the allowed set never reaches the bus behind the gate;
// such a read gives 0xFF (what an empty bus answers) and such a write goes nowhere. The set only
// ever shrinks.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>

#include "board/handshake.h"
#include "board/port_bus.h"

namespace board {

// A run of consecutive ports, first_port to last_port inclusive (first_port <= last_port).
struct PortRange {
    std::uint16_t first_port = 0;
    std::uint16_t last_port = 0;

    std::uint32_t port_count() const { return std::uint32_t{last_port} - first_port + 1; }
    bool contains(std::uint16_t port) const { return port >= first_port && port <= last_port; }
};

// "796 to 798 (0x31C to 0x31E)", or "797 (0x31D)" for a single port.
std::string describe_ports(PortRange range);

class PortGate final : public PortBus {
  public:
    PortGate(PortBus& inner, PortRange allowed_range);

    std::uint8_t read_port(std::uint16_t port) override;
    void write_port(std::uint16_t port, std::uint8_t value) override;
    // Passed on only while all three ports are allowed: else the reads go port by port, and
    // those outside the set read 0xFF.
    std::optional<std::int32_t> sum_ready_conversions(const BoardPorts& ports,
                                                      int sample_count) override;

    // Keeps only the board's three ports (of those still allowed).
    void narrow_to(const BoardPorts& ports);
    bool allows(std::uint16_t port) const { return allowed_.test(port); }

  private:
    PortBus& inner_;
    std::bitset<65536> allowed_;
};

}  // namespace board
