// The ITS-90 reference functions of thermocouple types K, T, E, J, B, N, R and S: EMF from
// temperature, and temperature from EMF, each over the range where it holds.
#pragma once

#include <optional>

namespace physics {

// The base-metal types K, T, E and J, and B, N, R and S (platinum-rhodium and nicrosil-nisil,
// for furnaces and kilns).
enum class ThermocoupleType { k, t, e, j, b, n, r, s };

// The type's letter as people write it: 'K', 'T', 'E', 'J', 'B', 'N', 'R', 'S'.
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
// EMFs in millivolts over which its90_temperature_c gives a temperature, ends included: for K,
// T, E and J the inverse function's stated ends; for B, N, R and S the direct function's EMFs
// at the ends of converted_range_c.
Interval inverse_range_mv(ThermocoupleType type);

// The temperatures in degrees Celsius that EMFs convert to: for K, T, E and J those the inverse
// function is stated for; for B, N, R and S where the direct function rises strictly, type B's
// from 250 degrees, since its EMF is below 0.3 mV up to there and not one-to-one below about 42.
Interval converted_range_c(ThermocoupleType type);

// The most steps (Newton's, or a halving where Newton's would leave the bracket) that a solve of
// the direct function takes: halvings alone narrow type B's 1570 degrees to 0.01 nanodegrees in
// as many, and Newton's steps alone take at most eight on a 0.01-degree grid.
inline constexpr int most_solve_steps = 48;

// EMF in millivolts of a thermocouple of the type between temperature_c and a reference
// junction at 0 degrees Celsius.
RangedValue its90_emf_mv(ThermocoupleType type, double temperature_c);

// Temperature in degrees Celsius for an EMF in millivolts with the reference junction at 0
// degrees Celsius. For K, T, E and J by the inverse polynomials, which only approximate the
// direct ones (to a few hundredths of a degree); for B, N, R and S by solving the direct
// function, at most most_solve_steps steps, to well within a microdegree.
RangedValue its90_temperature_c(ThermocoupleType type, double emf_mv);

}  // namespace physics
