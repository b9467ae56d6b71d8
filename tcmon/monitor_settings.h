// The monitor's fixed settings and where each temperature goes on the screen.
#pragma once

#include "physics/installation.h"
#include "physics/module_layout.h"

namespace tcmon {

// The board's base address as the monitor holds it, a real: the installation's base port (the
// status port below it, the high byte's port above).
inline constexpr float base_address = static_cast<float>(physics::base_port);
static_assert(base_address == 797.0f);

// A module's inputs and thermocouples, and how many modules there may be, live in
// physics/module_layout.h; how many a run reads is its set-up's.
using physics::inputs_per_module;
using physics::largest_module_count;
using physics::thermocouples_per_module;

// Input 0 of each module is the zero reference subtracted from every other input; input 3 is
// the cold-junction sensor. The other six are thermocouples.
inline constexpr int zero_reference_input = 0;
inline constexpr int cold_junction_input = 3;

// Number 1 to thermocouples_per_module of a thermocouple input, as the screen's rows "TC #  N"
// count them: the cold-junction input has no number, so the inputs above it move down by one (1, 2
// -> 1, 2; 4..7 -> 3..6).
constexpr int thermocouple_number(int input) {
    return input < cold_junction_input ? input : input - 1;
}

// Row of a thermocouple input's temperature, beside its "TC #  N" label (rows 3 to 8).
constexpr int temperature_row(int input) {
    return thermocouple_number(input) + 2;
}

// First column of a module's temperatures, four to the right of its heading title.
constexpr int temperature_column(int module) {
    return 16 * module + 12;
}

}  // namespace tcmon
