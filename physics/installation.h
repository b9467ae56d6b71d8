// The installation the programs measure, as physical values with their units: the converter's
// coding, the module amplifiers and the cold-junction sensors. The monitor decodes with these
// values and the demo board's signals are made from them, so both take them from here.
//
// The values are the installation's own decimal figures in double precision (the ports as
// whole numbers). The monitor holds
// them as single-precision reals (its tables are single precision); the demo computes with them
// as they are.
#pragma once

#include <cstdint>

namespace physics {

// The board's base port as installed: the status port is the one below it, the high byte's
// port the one above (796, 797, 798).
inline constexpr std::uint16_t base_port = 797;

// The base ports the board can be set to, lowest and highest, as the viewer asks for them.
inline constexpr std::uint16_t lowest_base_port = 769;
inline constexpr std::uint16_t highest_base_port = 797;
static_assert(lowest_base_port <= base_port && base_port <= highest_base_port);

// The converter is offset binary: this count stands for 0 V.
inline constexpr double zero_volt_count = 32768.0;

// One count of the converter, in millivolts at its input (about 10 V over 65536 counts: 152.588
// microvolts).
inline constexpr double converter_mv_per_count = 0.152588;
// The same in volts, as the viewer shows its channels.
inline constexpr double converter_v_per_count = converter_mv_per_count / 1000.0;
static_assert(converter_v_per_count == 0.000152588);

// The converter's input at count 0, in millivolts, as the monitor writes it: -32768 counts of
// converter_mv_per_count, rounded to -5000.0034. In single precision it is exactly -32768 times
// the single-precision count scale, so a count of 32768 decodes to exactly 0 mV.
inline constexpr double converter_mv_at_count_0 = -5000.0034;

// A module's thermocouple amplifier, seen from the converter: 0.8 hundredths of a millivolt of
// thermocouple voltage per millivolt at the converter (an amplification of 125).
inline constexpr double module_gain_hundredths_per_mv = 0.8;

// A module's cold-junction sensor: 11.4 mV at the converter, above the module's zero reference,
// per kelvin of the junction block's temperature.
inline constexpr double cold_junction_sensor_mv_per_k = 11.4;

// The cold-junction sensor's 0 C point, a whole 273 K: the installation's sensors are set up
// so, and the monitor's table conversion takes 0 C as 273 K (3112.2 mV above the zero
// reference is 0 C, 3397.2 mV is 25 C).
inline constexpr double cold_junction_sensor_zero_c_k = 273.0;

// 0 C on the thermodynamic scale, 273.15 K: for a conversion against the reference functions,
// which are stated in ITS-90 temperatures. Not the table conversion's 273 K above.
inline constexpr double thermodynamic_zero_c_k = 273.15;

}  // namespace physics
