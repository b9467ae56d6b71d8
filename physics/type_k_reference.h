// The type K thermocouple's reference function: its voltage at a temperature.
#pragma once

namespace physics {

// Thermoelectric voltage of a type K thermocouple in millivolts, reference junction at 0 C,
// -270 to 1372 C (the standard ITS-90 reference polynomials).
double type_k_emf_mv(double temperature_c);

}  // namespace physics
