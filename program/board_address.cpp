// The board's base address turned into its three port numbers.
#include "program/board_address.h"

#include "text/int_conversions.h"

namespace program {

board::BoardPorts board_ports(float base_address) {
    // Each port number comes from its own single-precision real: 770.5 gives base 770, status
    // 770 (from 769.5) and high byte 772 (from 771.5), halves going to the even neighbour.
    const auto status_address = static_cast<float>(static_cast<double>(base_address) - 1.0);
    const auto high_byte_address = static_cast<float>(static_cast<double>(base_address) + 1.0);
    board::BoardPorts ports;
    ports.base_port = text::to_port(static_cast<double>(base_address));
    ports.status_port = text::to_port(static_cast<double>(status_address));
    ports.high_byte_port = text::to_port(static_cast<double>(high_byte_address));
    return ports;
}

}  // namespace program
