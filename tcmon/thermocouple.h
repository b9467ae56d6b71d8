// Thermocouple signal and cold-junction temperature to degrees Celsius, by segment tables.
#pragma once

#include <span>

#include "physics/its90.h"

namespace tcmon {

// One straight piece of a thermocouple's curve. Signals are in hundredths of a millivolt of
// thermocouple voltage, the slope in hundredths of a millivolt per degree.
struct ThermocoupleSegment {
    float upper_bound;  // taken while the compensated signal is below this; unused in the last
    float start_signal;
    float slope;
    float start_temperature_c;
};

// A thermocouple type. Invariants: at least one segment; the segments are in ascending order
// of their bounds; the last one has no bound and takes every signal the others leave.
// compensation_factor is the slope of the segment through 0 degrees at signal 0.
struct ThermocoupleTable {
    float compensation_factor;
    std::span<const ThermocoupleSegment> segments;
};

extern const ThermocoupleTable type_k_table;
extern const ThermocoupleTable type_t_table;
extern const ThermocoupleTable type_e_table;
extern const ThermocoupleTable type_j_table;

// Adds the cold junction's own signal (linear, by the compensation factor) to tc_signal, then
// follows the segment that the compensated signal falls in. No range limit at either end.
float convert_thermocouple(const ThermocoupleTable& table, float tc_signal, float cold_junction_c);

// The segment table of a thermocouple type: K, T, E and J have one; null for B, N, R and S,
// which the monitor converts by the reference functions alone (physics::conversion_for).
const ThermocoupleTable* thermocouple_table(physics::ThermocoupleType type);

// Each type's conversion by its table; type K is what every input is unless set otherwise.
float convert_type_k(float tc_signal, float cold_junction_c);
float convert_type_t(float tc_signal, float cold_junction_c);
float convert_type_e(float tc_signal, float cold_junction_c);
float convert_type_j(float tc_signal, float cold_junction_c);

}  // namespace tcmon
