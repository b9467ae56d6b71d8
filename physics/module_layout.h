// The monitor's geometry: how many modules an installation may have, how many it has unless its
// set-up says otherwise, and the inputs and thermocouples of each module.
#pragma once

namespace physics {

// The largest installation: the screen's heading has four thermometer columns ("Thermometer 0"
// to "Thermometer 3"), and a channel code's high four bits name the module.
inline constexpr int largest_module_count = 4;

// The modules read unless the lab's set-up names another number: modules 0 and 1.
inline constexpr int default_module_count = 2;

// Thermocouples on each module, numbered 1 to 6 as the screen's rows "TC #  N" count them.
inline constexpr int thermocouples_per_module = 6;

// Inputs of each module: the six thermocouples, the zero reference and the cold-junction
// sensor, read on inputs 0 to 7.
inline constexpr int inputs_per_module = thermocouples_per_module + 2;

// Whether count modules (modules 0 to count - 1) make an installation the monitor can read.
constexpr bool is_module_count(int count) {
    return count >= 1 && count <= largest_module_count;
}

static_assert(is_module_count(default_module_count));

}  // namespace physics
