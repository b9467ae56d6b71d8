// The board's base address as the programs hold it (a real) turned into its three port numbers.
#pragma once

#include "board/handshake.h"

namespace program {

// Each port converted from its own single-precision real (base address, base address - 1,
// base address + 1) to the nearest whole port, halves to the even neighbour; a real outside the
// port range is the error stop "Overflow".
board::BoardPorts board_ports(float base_address);

}  // namespace program
