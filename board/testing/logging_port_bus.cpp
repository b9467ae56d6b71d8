// The logging port bus for tests.
#include "board/testing/logging_port_bus.h"

#include <cstdio>

namespace board::testing {

// Passes each port access to the wrapped bus first and notes it afterwards, so a recorded read
// carries the value the bus really gave. Counters and the set of ports go on past a full log.
std::ostream& operator<<(std::ostream& out, const PortAccess& access) {
    char value[8];
    std::snprintf(value, sizeof value, "0x%02X", unsigned{access.value});
    return out << (access.kind == AccessKind::read ? "read " : "write ") << access.port << " = "
               << value;
}

LoggingPortBus::LoggingPortBus(PortBus& inner, std::size_t capacity)
    : inner_(inner), log_(capacity) {}

std::uint8_t LoggingPortBus::read_port(std::uint16_t port) {
    const std::uint8_t value = inner_.read_port(port);
    record(AccessKind::read, port, value);
    return value;
}

void LoggingPortBus::write_port(std::uint16_t port, std::uint8_t value) {
    inner_.write_port(port, value);
    record(AccessKind::write, port, value);
}

void LoggingPortBus::clear() {
    // Old entries stay in log_, but log() spans just the first logged_ of them, so they drop out
    // of view until overwritten.
    logged_ = 0;
    access_count_ = 0;
    ports_touched_.reset();
}

void LoggingPortBus::record(AccessKind kind, std::uint16_t port, std::uint8_t value) {
    ++access_count_;
    ports_touched_.set(port);
    if (logged_ < log_.size()) {
        log_[logged_++] = PortAccess{kind, port, value};
    }
}

}  // namespace board::testing
