// The I/O port bus as the handshake sees it: one byte in, one byte out, by port number.
#pragma once

#include <cstdint>

namespace board {

class PortBus {
  public:
    virtual ~PortBus() = default;
    virtual std::uint8_t read_port(std::uint16_t port) = 0;
    virtual void write_port(std::uint16_t port, std::uint8_t value) = 0;
};

}  // namespace board
