// The port gate: refuses every access outside the ports a program was given.
#include "board/port_gate.h"

#include <cstdio>

namespace board {

namespace {

std::string describe_port(std::uint16_t port) {
    // The longest text, "65535 (0xFFFF)", takes 14 characters and the terminator, so 32 is never
    // cut short.
    char text[32];
    std::snprintf(text, sizeof text, "%u (0x%X)", unsigned{port}, unsigned{port});
    return text;
}

}  // namespace

std::string describe_ports(PortRange range) {
    if (range.first_port == range.last_port) {
        return describe_port(range.first_port);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%u to %u (0x%X to 0x%X)", unsigned{range.first_port},
                  unsigned{range.last_port}, unsigned{range.first_port}, unsigned{range.last_port});
    return text;
}

PortGate::PortGate(PortBus& inner, PortRange allowed_range) : inner_(inner) {
    // The counter is 32 bits wide because last_port may be 65535: a 16-bit counter would wrap to 0
    // after it and the loop would never end.
    for (std::uint32_t port = allowed_range.first_port; port <= allowed_range.last_port; ++port) {
        allowed_.set(port);
    }
}

[[gnu::hot]] std::uint8_t PortGate::read_port(std::uint16_t port) {
    if (!allowed_.test(port)) {
        return 0xFF;
    }
    return inner_.read_port(port);
}

[[gnu::hot]] void PortGate::write_port(std::uint16_t port, std::uint8_t value) {
    if (allowed_.test(port)) {
        inner_.write_port(port, value);
    }
}

[[gnu::hot]] std::optional<std::int32_t> PortGate::sum_ready_conversions(const BoardPorts& ports,
                                                                         int sample_count) {
    // The bus behind reads the ports itself and bypasses read_port's check, so all three must be
    // allowed before the call.
    if (!allows(ports.status_port) || !allows(ports.base_port) || !allows(ports.high_byte_port)) {
        return std::nullopt;
    }
    return inner_.sum_ready_conversions(ports, sample_count);
}

void PortGate::narrow_to(const BoardPorts& ports) {
    std::bitset<65536> board_ports;
    board_ports.set(ports.base_port);
    board_ports.set(ports.status_port);
    board_ports.set(ports.high_byte_port);
    // An intersection, so a port already refused stays refused: 768 to 798 narrowed to 899, 900
    // and 901 leaves nothing. Ports that coincide, as in 770, 770, 772, simply set one bit twice.
    allowed_ &= board_ports;
}

}  // namespace board
