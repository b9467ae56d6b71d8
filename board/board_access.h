// What a program holds of its board once it is open: the port bus, and the narrowing to the
// board's own three ports; or a board that takes its own samples.
#pragma once

#include "board/handshake.h"
#include "board/port_bus.h"
#include "board/sample_source.h"

namespace board {

class BoardAccess {
  public:
    virtual ~BoardAccess() = default;
    // Reaches only the ports asked for at open (and, after narrow_to, only the board's three);
    // a read of any other port gives 0xFF, a write there goes nowhere.
    virtual PortBus& bus() = 0;
    // From now on only these ports; the others asked for at open are given back.
    virtual void narrow_to(const BoardPorts& ports) = 0;
    // A board that takes its samples itself (through a kernel driver) and has no ports; nullptr
    // for a board on the port bus. It lives as long as the access.
    virtual SampleSource* sample_source() { return nullptr; }
};

}  // namespace board
