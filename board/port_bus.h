// The I/O port bus as the handshake sees it: one byte in, one byte out, by port number.
#pragma once

#include <cstdint>
#include <optional>

namespace board {

// A board's three ports: status (base - 1), base, and high byte (base + 1).
struct BoardPorts {
    std::uint16_t base_port = 0;
    std::uint16_t status_port = 0;
    std::uint16_t high_byte_port = 0;
};

class PortBus {
  public:
    virtual ~PortBus() = default;
    virtual std::uint8_t read_port(std::uint16_t port) = 0;
    virtual void write_port(std::uint16_t port, std::uint8_t value) = 0;
    // The sum of sample_count conversions at ports, each read as the handshake reads it (status
    // reads until the busy bit is 0, then the high byte and the low byte), given at once by a bus
    // that knows every one of those waits ends within the handshake's first status reads, so that
    // its bound never comes into it. nullopt, with nothing read, where the bus cannot: the
    // handshake then reads port by port. A real bus cannot.
    virtual std::optional<std::int32_t> sum_ready_conversions(const BoardPorts& ports,
                                                              int sample_count) {
        static_cast<void>(ports);
        static_cast<void>(sample_count);
        return std::nullopt;
    }
};

}  // namespace board
