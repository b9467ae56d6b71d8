// The live demo of the simulated board: signals that a real installation would give, from
// physics, drifting slowly with time, with a little noise.
//
// Modules 0 and 1: input 0 a zero reference, input 3 the cold-junction sensor near room
// temperature, inputs 1, 2 and 4 to 7 type K thermocouples at a furnace, an oven, a room, a
// freezer and others. Input 0 of modules 2 and 3 (channel codes 0x20 and 0x30) carry a slow
// sine and a ramp. Everything else reads 0 V. The digital input toggles now and then.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "board/simulated_board.h"

namespace board {

// The demo's time: seconds from any fixed start, never going back.
class DemoClock {
  public:
    virtual ~DemoClock() = default;
    virtual double elapsed_s() = 0;
};

// Monotonic time since construction: the demo's clock in the programs.
class SteadyDemoClock final : public DemoClock {
  public:
    double elapsed_s() override;

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Thermoelectric voltage of a type K thermocouple in millivolts, reference junction at 0 C,
// -270 to 1372 C (the standard reference polynomials).
double type_k_emf_mv(double temperature_c);

// The demo's temperatures at time_s, for module 0 or 1.
double demo_cold_junction_c(int module, double time_s);
double demo_thermocouple_c(int module, int input, double time_s);

// The signals read the clock once per selection; every conversion adds its own noise from a
// fixed-seed generator, so the same accesses at the same clock readings give the same samples.
std::unique_ptr<SimSignals> make_demo_signals(DemoClock& clock);

// The demo board at base port 797, one busy read per conversion.
std::unique_ptr<SimulatedBoard> make_demo_board(DemoClock& clock);

}  // namespace board
