// The live demo of the simulated board: signals that a real installation would give, from
// physics, drifting slowly with time, with a little noise.
//
// Modules 0 and 1: input 0 a zero reference, input 3 the cold-junction sensor near room
// temperature, inputs 1, 2 and 4 to 7 type K thermocouples at a furnace, an oven, a room, a
// freezer and others. Input 0 of modules 2 and 3 (channel codes 0x20 and 0x30) carry a slow
// sine and a ramp. Everything else reads 0 V. The digital input toggles now and then.
#pragma once

#include <cstdint>
#include <memory>

#include "board/simulated_board.h"
#include "core/monotonic_clock.h"

namespace board {

// The demo's temperatures at time_s, for module 0 or 1.
double demo_cold_junction_c(int module, double time_s);
double demo_thermocouple_c(int module, int input, double time_s);

// The converter's count for a level of counts with its noise: rounded, halves away from 0, and
// held to 0 to 65535. The same as std::clamp(std::round(counts), 0.0, 65535.0), without the
// library call that was most of a conversion's cost.
inline std::uint16_t converter_count(double counts) {
    if (!(counts >= 0.5)) {
        return 0;
    }
    if (counts >= 65534.5) {
        return 65535;
    }
    const auto whole = static_cast<std::uint16_t>(counts);  // towards 0: the floor here
    return static_cast<std::uint16_t>(whole + (counts - whole >= 0.5 ? 1 : 0));
}

// The demo's time is the seconds on clock since the signals were made (clock outlives them).
// They read the clock once per selection; every conversion adds its own noise from a
// fixed-seed generator, so the same accesses at the same times give the same samples.
std::unique_ptr<SimSignals> make_demo_signals(core::MonotonicClock& clock);

// The demo board at base port 797, one busy read per conversion.
std::unique_ptr<SimulatedBoard> make_demo_board(core::MonotonicClock& clock);

}  // namespace board
