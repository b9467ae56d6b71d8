// A thermocouple signal and its module's cold-junction sensor to degrees Celsius by the ITS-90
// reference functions, with LOW and HIGH where the result lies beyond them.
#pragma once

#include <string_view>

#include "physics/its90.h"

namespace tcmon {

// Whether a reference conversion gave a temperature, or which end of the functions it fell off.
enum class ReferenceOutcome { temperature, low, high };

struct ReferenceTemperature {
    ReferenceOutcome outcome = ReferenceOutcome::temperature;
    float temperature_c = 0.0f;  // meaningful only for ReferenceOutcome::temperature
};

// The cold junction in degrees Celsius from its sensor's millivolts above the zero reference,
// at cj_scale_mv_per_k millivolts per kelvin, with 0 degrees Celsius at 273.15 K.
double reference_cold_junction_c(double cold_junction_mv, double cj_scale_mv_per_k);

// The temperature for tc_signal (hundredths of a millivolt of thermocouple voltage) with the
// cold junction at cold_junction_c: the cold junction's EMF from the type's direct function is
// added to the signal's, and the sum goes through the inverse function. LOW below the lowest
// inverse range or for a cold junction below the direct function's range; HIGH likewise above.
ReferenceTemperature convert_reference(physics::ThermocoupleType type, float tc_signal,
                                       double cold_junction_c);

// The same from the cold-junction sensor's millivolts, as the monitor reads them.
ReferenceTemperature convert_reference(physics::ThermocoupleType type, float tc_signal,
                                       float cold_junction_mv, float cj_scale_mv_per_k);

// In place of a temperature's ten-character field: the range marker fills the number's six
// positions ("####.#") and four blanks follow, like the failed-reading marker.
inline constexpr std::string_view low_field = "   LOW    ";
inline constexpr std::string_view high_field = "  HIGH    ";

}  // namespace tcmon
