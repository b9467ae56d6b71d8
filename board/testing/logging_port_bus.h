// A port bus for tests that passes every access on to another bus and records it.
//
// Invariants: the log holds the first capacity accesses in order, each read with the value it
// gave; access_count() and ports_touched() cover every access, also those past the log's end.
// Nothing is allocated per access.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <vector>

#include "board/port_bus.h"

namespace board::testing {

enum class AccessKind : std::uint8_t { read, write };

struct PortAccess {
    AccessKind kind = AccessKind::read;
    std::uint16_t port = 0;
    std::uint8_t value = 0;

    bool operator==(const PortAccess&) const = default;
};

// "read 796 = 0x82", "write 797 = 0x17"
std::ostream& operator<<(std::ostream& out, const PortAccess& access);

class LoggingPortBus final : public PortBus {
  public:
    explicit LoggingPortBus(PortBus& inner, std::size_t capacity = 1 << 16);

    std::uint8_t read_port(std::uint16_t port) override;
    void write_port(std::uint16_t port, std::uint8_t value) override;

    std::span<const PortAccess> log() const { return {log_.data(), logged_}; }
    std::size_t access_count() const { return access_count_; }
    const std::bitset<65536>& ports_touched() const { return ports_touched_; }
    void clear();

  private:
    void record(AccessKind kind, std::uint16_t port, std::uint8_t value);

    PortBus& inner_;
    std::vector<PortAccess> log_;  // sized once to the capacity
    std::size_t logged_ = 0;
    std::size_t access_count_ = 0;
    std::bitset<65536> ports_touched_;
};

}  // namespace board::testing
