// The type K thermocouple's reference function.
#include "physics/type_k_reference.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace physics {

namespace {

// Type K reference polynomials, E in mV for t in C.
constexpr std::array<double, 11> type_k_below_zero = {
    0.0,
    0.394501280250e-01,
    0.236223735980e-04,
    -0.328589067840e-06,
    -0.499048287770e-08,
    -0.675090591730e-10,
    -0.574103274280e-12,
    -0.310888728940e-14,
    -0.104516093650e-16,
    -0.198892668780e-19,
    -0.163226974860e-22,
};
// Used from 0 C up, where the voltage is this polynomial plus an exponential term. The constant is
// not zero because the exponential does not vanish at 0 C: there it adds about 0.0176 mV, which
// cancels the -0.0176 here.
constexpr std::array<double, 10> type_k_above_zero = {
    -0.176004136860e-01, 0.389212049750e-01,  0.185587700320e-04, -0.994575928740e-07,
    0.318409457190e-09,  -0.560728448890e-12, 0.560750590590e-15, -0.320207200030e-18,
    0.971511471520e-22,  -0.121047212750e-25,
};
constexpr double type_k_a0 = 0.118597600000e+00;
constexpr double type_k_a1 = -0.118343200000e-03;
// The centre of the exponential bump in degrees C, where the term reaches its peak of type_k_a0
// millivolts.
constexpr double type_k_a2 = 0.126968600000e+03;

template <std::size_t N>
double polynomial(const std::array<double, N>& coefficients, double x) {
    double value = 0.0;
    // Horner's scheme from the highest power down. The test compares before it decrements, so the
    // body sees N-1 to 0 and the unsigned index is not used after it wraps.
    for (std::size_t i = N; i-- > 0;) {
        value = value * x + coefficients[i];
    }
    return value;
}

}  // namespace

double type_k_emf_mv(double temperature_c) {
    if (temperature_c < 0.0) {
        return polynomial(type_k_below_zero, temperature_c);
    }
    const double offset = temperature_c - type_k_a2;
    return polynomial(type_k_above_zero, temperature_c) +
           type_k_a0 * std::exp(type_k_a1 * offset * offset);
}

}  // namespace physics
