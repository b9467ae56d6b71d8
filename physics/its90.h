// The ITS-90 reference functions of thermocouple types K, T, E and J: EMF from temperature and
// temperature from EMF, each over the range where its polynomial holds.
#pragma once

#include <optional>

namespace physics {

enum class ThermocoupleType { k, t, e, j };

// The type's letter as people write it: 'K', 'T', 'E', 'J'.
char type_letter(ThermocoupleType type);
// The type for a letter, either case; nullopt for any other character.
std::optional<ThermocoupleType> type_from_letter(char letter);

// Where an argument lies against a function's range: inside (the value holds), or beyond
// one of its ends (no value).
enum class RangeSide { inside, below, above };

struct RangedValue {
    RangeSide side = RangeSide::inside;
    double value = 0.0;  // meaningful only when side is inside

    bool inside() const { return side == RangeSide::inside; }
};

// A closed interval of the argument of a reference function.
struct Interval {
    double low;
    double high;
};

// Temperatures in degrees Celsius (ITS-90) over which the direct function is defined.
Interval direct_range_c(ThermocoupleType type);
// EMFs in millivolts over which the inverse function is defined (the stated ends, inclusive).
Interval inverse_range_mv(ThermocoupleType type);

// EMF in millivolts of a thermocouple of the type between temperature_c and a reference
// junction at 0 degrees Celsius.
RangedValue its90_emf_mv(ThermocoupleType type, double temperature_c);

// Temperature in degrees Celsius for an EMF in millivolts with the reference junction at 0
// degrees Celsius; the inverse polynomials only approximate the direct ones (to a few
// hundredths of a degree).
RangedValue its90_temperature_c(ThermocoupleType type, double emf_mv);

}  // namespace physics
