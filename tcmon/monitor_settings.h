// The monitor's fixed settings and where each temperature goes on the screen.
#pragma once

#include <array>

#include "physics/installation.h"

namespace tcmon {

// Every pass reads modules 0 to last_module.
inline constexpr int last_module = 1;

// The board's base address as the monitor holds it, a real: the installation's base port (the
// status port below it, the high byte's port above).
inline constexpr float base_address = static_cast<float>(physics::base_port);
static_assert(base_address == 797.0f);

// Thermocouples per module; a module is read on inputs 0 to tc_inputs + 1.
inline constexpr int tc_inputs = 6;
inline constexpr int inputs_per_module = tc_inputs + 2;

// Input 0 of each module is the zero reference subtracted from every other input; input 3 is
// the cold-junction sensor. The other six are thermocouples.
inline constexpr int zero_reference_input = 0;
inline constexpr int cold_junction_input = 3;

// The tables hold entries for modules 0 to 3, although only 0 to last_module are read.
inline constexpr int module_table_size = 4;

// Hundredths of a millivolt of thermocouple signal per millivolt at the converter, held in
// single precision (0.8 as 0.800000011920929).
inline constexpr float module_gain_each =
    static_cast<float>(physics::module_gain_hundredths_per_mv);
inline constexpr std::array<float, module_table_size> module_gain{
    module_gain_each, module_gain_each, module_gain_each, module_gain_each};

// Millivolts at the converter per kelvin of cold-junction temperature, held in single precision
// (11.4 as 11.399999618530273).
inline constexpr float cj_scale_each = static_cast<float>(physics::cold_junction_sensor_mv_per_k);
inline constexpr std::array<float, module_table_size> cj_scale{cj_scale_each, cj_scale_each,
                                                               cj_scale_each, cj_scale_each};

// The single-precision values are those of the decimal figures themselves (no double rounding
// on the way through double precision).
static_assert(module_gain_each == 0.8f && cj_scale_each == 11.4f);

// Number 1 to tc_inputs of a thermocouple input, as the screen's rows "TC #  N" count them: the
// cold-junction input has no number, so the inputs above it move down by one (1, 2 -> 1, 2;
// 4..7 -> 3..6).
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
