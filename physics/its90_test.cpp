// The ITS-90 reference functions against the tabulated values, by round trip, and at their ends.
#include "physics/its90.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace physics {
namespace {

using enum ThermocoupleType;

struct TableValue {
    ThermocoupleType type;
    double temperature_c;
    double emf_mv;  // as tabulated, to three decimals
};

const TableValue table_values[] = {
    {k, -270, -6.458}, {k, -260, -6.441}, {k, -250, -6.404}, {k, -240, -6.344}, {k, -230, -6.262},
    {k, -220, -6.158}, {k, -210, -6.035}, {k, -200, -5.891}, {k, -190, -5.730}, {k, -180, -5.550},
    {k, -170, -5.354}, {k, -160, -5.141}, {k, -150, -4.913}, {k, -140, -4.669}, {k, 100, 4.096},
    {k, -100, -3.554}, {k, -20, -0.778},  {k, 25, 1.000},    {k, 200, 8.138},   {k, 800, 33.275},
    {k, 1000, 41.276}, {k, 300, 12.209},  {k, 350, 14.293},  {k, 500, 20.644},  {k, 1372, 54.886},
    {t, -270, -6.258}, {t, -260, -6.232}, {t, -250, -6.180}, {t, -240, -6.105}, {t, -230, -6.007},
    {t, -220, -5.888}, {t, -210, -5.753}, {t, -200, -5.603}, {t, -190, -5.439}, {t, -180, -5.261},
    {t, -170, -5.070}, {t, -160, -4.865}, {t, -150, -4.648}, {t, -140, -4.419}, {t, -130, -4.177},
    {t, -120, -3.923}, {t, -110, -3.657}, {t, -100, -3.379}, {t, -90, -3.089},  {t, -80, -2.788},
    {t, -70, -2.476},  {t, -60, -2.153},  {t, -50, -1.819},  {t, -40, -1.475},  {t, 350, 17.819},
    {t, 400, 20.872},  {e, -200, -8.825}, {e, 350, 24.964},  {e, 1000, 76.373}, {j, -210, -8.095},
    {j, 350, 19.090},  {j, 760, 42.919},  {j, 1200, 69.553}, {b, 250, 0.291},   {b, 300, 0.431},
    {b, 500, 1.242},   {b, 700, 2.431},   {b, 1000, 4.834},  {b, 1500, 10.099}, {b, 1820, 13.820},
    {n, -270, -4.345}, {n, -200, -3.990}, {n, -100, -2.407}, {n, 100, 2.774},   {n, 500, 16.748},
    {n, 1000, 36.256}, {n, 1300, 47.513}, {r, -50, -0.226},  {r, 100, 0.647},   {r, 500, 4.471},
    {r, 1000, 10.506}, {r, 1064, 11.361}, {r, 1500, 17.451}, {r, 1768, 21.101}, {s, -50, -0.236},
    {s, 100, 0.646},   {s, 500, 4.233},   {s, 1000, 9.587},  {s, 1064, 10.332}, {s, 1500, 15.582},
    {s, 1768, 18.693},
};

TEST(Its90, DirectFunctionsGiveTheTabulatedValues) {
    for (const auto& v : table_values) {
        const RangedValue emf = its90_emf_mv(v.type, v.temperature_c);
        // Outside the range the value is a filler 0.0, so comparing it would mislead; the
        // assertion ends the test there instead.
        ASSERT_TRUE(emf.inside()) << type_letter(v.type) << " " << v.temperature_c;
        // Equal once rounded to the table's three decimals.
        EXPECT_EQ(std::round(emf.value * 1000.0), std::round(v.emf_mv * 1000.0))
            << type_letter(v.type) << " " << v.temperature_c << " gives " << emf.value;
    }
}

// One inverse piece's temperature span, and the round-trip error allowed for the type.
struct RoundTripSpan {
    ThermocoupleType type;
    // Whole hundredths of a degree keep the grid exact, where adding 0.01 again and again would
    // drift and might miss the end. -20000 is -200.00 degrees.
    int from_centi_c;
    int to_centi_c;
    // The limits are signed, since the inverse may read low by one amount and high by another: for
    // K, from -0.05 to +0.06 degrees.
    double lowest_error_c;
    double highest_error_c;
};

// The spans split where the inverse pieces join: K at 0 and 500 degrees, J at 0 and 760. They
// start at -200 (J at -210) because the inverse range starts there, though the direct functions of
// K, T and E reach down to -270.
const RoundTripSpan round_trip_spans[] = {
    {k, -20000, 0, -0.05, 0.06},     {k, 0, 50000, -0.05, 0.06},  {k, 50000, 137200, -0.05, 0.06},
    {t, -20000, 0, -0.03, 0.04},     {t, 0, 40000, -0.03, 0.04},  {e, -20000, 0, -0.02, 0.03},
    {e, 0, 100000, -0.02, 0.03},     {j, -21000, 0, -0.05, 0.04}, {j, 0, 76000, -0.05, 0.04},
    {j, 76000, 120000, -0.05, 0.04},
};

TEST(Its90, InverseUndoesDirectWithinTheStatedErrorOnAFineGrid) {
    for (const auto& span : round_trip_spans) {
        const Interval emf_range = inverse_range_mv(span.type);
        double lowest_c = 0.0;
        double highest_c = 0.0;
        for (int centi_c = span.from_centi_c; centi_c <= span.to_centi_c; ++centi_c) {
            const double temperature_c = centi_c / 100.0;
            const RangedValue emf = its90_emf_mv(span.type, temperature_c);
            ASSERT_TRUE(emf.inside());
            const RangedValue back = its90_temperature_c(span.type, emf.value);
            if (!back.inside()) {
                // The inverse's ends are stated to a microvolt; only the end temperature itself
                // may give an EMF a fraction of that beyond them.
                EXPECT_TRUE(emf.value < emf_range.low || emf.value > emf_range.high);
                // The distance is taken from the end that was crossed. 0.0005 mV is half of the
                // last digit of the stated ends, the most that rounding to three decimals can move
                // them.
                EXPECT_LE(std::abs(emf.value - (back.side == RangeSide::below ? emf_range.low
                                                                              : emf_range.high)),
                          0.0005)
                    << type_letter(span.type) << " " << temperature_c;
                // back.value is the filler 0.0 here; at -200 degrees it would count as an error of
                // 200 degrees.
                continue;
            }
            const double error_c = back.value - temperature_c;
            // The extremes are collected and checked once after the loop, so a bad span gives one
            // message per limit rather than one for every grid point that is off.
            lowest_c = std::min(lowest_c, error_c);
            highest_c = std::max(highest_c, error_c);
        }
        EXPECT_GE(lowest_c, span.lowest_error_c)
            << type_letter(span.type) << " from " << span.from_centi_c / 100.0;
        EXPECT_LE(highest_c, span.highest_error_c)
            << type_letter(span.type) << " from " << span.from_centi_c / 100.0;
    }
}

// Types B, N, R and S solve their direct functions, so a round trip comes back to within the
// solve's own tolerance, far inside the 0.01 degrees a reading could show; the grid crosses
// every join between the direct function's pieces.
TEST(Its90, SolvedTypesComeBackFromTheirEmfOnAFineGrid) {
    for (auto type : {b, n, r, s}) {
        const Interval range_c = converted_range_c(type);
        const auto from_centi_c = static_cast<int>(std::lround(range_c.low * 100.0));
        const auto to_centi_c = static_cast<int>(std::lround(range_c.high * 100.0));
        double worst_c = 0.0;
        double worst_at_c = 0.0;
        for (int centi_c = from_centi_c; centi_c <= to_centi_c; ++centi_c) {
            const double temperature_c = centi_c / 100.0;
            const RangedValue emf = its90_emf_mv(type, temperature_c);
            ASSERT_TRUE(emf.inside()) << type_letter(type) << " " << temperature_c;
            const RangedValue back = its90_temperature_c(type, emf.value);
            ASSERT_TRUE(back.inside()) << type_letter(type) << " " << temperature_c;
            if (std::abs(back.value - temperature_c) > worst_c) {
                worst_c = std::abs(back.value - temperature_c);
                worst_at_c = temperature_c;
            }
        }
        EXPECT_LE(worst_c, 1e-6) << type_letter(type) << " at " << worst_at_c;
    }
}

struct SolvedEnd {
    ThermocoupleType type;
    double low_c, high_c;
};

const SolvedEnd solved_ends[] = {
    {b, 250.0, 1820.0},
    {n, -270.0, 1300.0},
    {r, -50.0, 1768.1},
    {s, -50.0, 1768.1},
};

TEST(Its90, SolvedTypesEndWhereTheirDirectFunctionsStopRising) {
    constexpr double step_mv = 1e-6;
    for (const auto& end : solved_ends) {
        const char letter = type_letter(end.type);
        const Interval range_mv = inverse_range_mv(end.type);
        EXPECT_EQ(range_mv.low, its90_emf_mv(end.type, end.low_c).value) << letter;
        EXPECT_EQ(range_mv.high, its90_emf_mv(end.type, end.high_c).value) << letter;
        EXPECT_NEAR(its90_temperature_c(end.type, range_mv.low).value, end.low_c, 1e-9) << letter;
        EXPECT_NEAR(its90_temperature_c(end.type, range_mv.high).value, end.high_c, 1e-9) << letter;
        EXPECT_EQ(its90_temperature_c(end.type, range_mv.low - step_mv).side, RangeSide::below)
            << letter;
        EXPECT_EQ(its90_temperature_c(end.type, range_mv.high + step_mv).side, RangeSide::above)
            << letter;
    }
    // Type B is below its range under E(250 C) = 0.29128 mV, where its EMF is too small and,
    // below about 42 degrees, not one-to-one: 0 mV is both 0 and 42 degrees.
    EXPECT_NEAR(inverse_range_mv(b).low, 0.29128, 5e-6);
    EXPECT_EQ(its90_temperature_c(b, 0.0).side, RangeSide::below);
    EXPECT_EQ(its90_temperature_c(b, 0.2912).side, RangeSide::below);
    EXPECT_TRUE(its90_temperature_c(b, 0.2913).inside());
    // Its direct function still holds from 0 degrees, for a cold junction in the room.
    EXPECT_TRUE(its90_emf_mv(b, 0.0).inside());
    EXPECT_NEAR(its90_emf_mv(b, 21.0).value, -0.0026, 5e-5);
    EXPECT_EQ(its90_emf_mv(b, -0.01).side, RangeSide::below);
}

struct RangeEnd {
    ThermocoupleType type;
    double direct_low_c, direct_high_c;
    double inverse_low_mv, inverse_high_mv;
};

// The ends are written out again rather than read from direct_range_c and inverse_range_mv, so
// that a changed end in the functions fails here.
const RangeEnd range_ends[] = {
    {k, -270, 1372, -5.891, 54.886},
    {t, -270, 400, -5.603, 20.872},
    {e, -270, 1000, -8.825, 76.373},
    {j, -210, 1200, -8.095, 69.553},
};

TEST(Its90, EndsAreInsideAndBeyondThemIsNamed) {
    constexpr double step_c = 0.01;
    // One unit in the last decimal of the stated ends: past K's 54.886 mV the value tried is
    // 54.887.
    constexpr double step_mv = 0.001;
    for (const auto& end : range_ends) {
        const char letter = type_letter(end.type);
        EXPECT_TRUE(its90_emf_mv(end.type, end.direct_low_c).inside()) << letter;
        EXPECT_TRUE(its90_emf_mv(end.type, end.direct_high_c).inside()) << letter;
        EXPECT_EQ(its90_emf_mv(end.type, end.direct_low_c - step_c).side, RangeSide::below)
            << letter;
        EXPECT_EQ(its90_emf_mv(end.type, end.direct_high_c + step_c).side, RangeSide::above)
            << letter;

        const RangedValue low = its90_temperature_c(end.type, end.inverse_low_mv);
        const RangedValue high = its90_temperature_c(end.type, end.inverse_high_mv);
        ASSERT_TRUE(low.inside() && high.inside()) << letter;
        // The inverse ends are the EMFs of -200 degrees (-210 for J) and the top of the range,
        // rounded to a microvolt: near -200 degrees that alone is some hundredths of a degree.
        EXPECT_NEAR(low.value, end.type == j ? -210.0 : -200.0, 0.1) << letter;
        // The top EMF is rounded to a microvolt and the inverse is itself approximate, so K's
        // 54.886 mV comes back near 1372 degrees, not equal to it.
        EXPECT_NEAR(high.value, end.direct_high_c, 0.1) << letter;
        EXPECT_EQ(its90_temperature_c(end.type, end.inverse_low_mv - step_mv).side,
                  RangeSide::below)
            << letter;
        EXPECT_EQ(its90_temperature_c(end.type, end.inverse_high_mv + step_mv).side,
                  RangeSide::above)
            << letter;
    }
}

TEST(Its90, ZeroIsZeroAndThePiecesMeet) {
    for (auto type : {k, t, e, j}) {
        // K reaches 0 by cancelling a polynomial constant of about -0.0176 mV against its
        // exponential term, so a tiny remainder is allowed. The inverse constants at 0 are exactly
        // 0, hence the exact comparison that follows.
        EXPECT_NEAR(its90_emf_mv(type, 0.0).value, 0.0, 1e-8) << type_letter(type);
        EXPECT_EQ(its90_temperature_c(type, 0.0).value, 0.0) << type_letter(type);
        // Just below 0 the negative piece holds, and agrees with the one above.
        EXPECT_NEAR(its90_emf_mv(type, -1e-9).value, its90_emf_mv(type, 0.0).value, 1e-8)
            << type_letter(type);
    }
    // Type J changes polynomial at 760 degrees; the two agree there to a fraction of a microvolt.
    EXPECT_NEAR(its90_emf_mv(j, 760.0 - 1e-9).value, its90_emf_mv(j, 760.0).value, 1e-6);
}

TEST(Its90, NotANumberIsNeverInside) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto type : {k, s}) {
        EXPECT_FALSE(its90_emf_mv(type, nan).inside()) << type_letter(type);
        EXPECT_FALSE(its90_temperature_c(type, nan).inside()) << type_letter(type);
    }
}

TEST(Its90, LettersNameTheTypes) {
    for (auto type : {k, t, e, j, b, n, r, s}) {
        EXPECT_EQ(type_from_letter(type_letter(type)), type);
    }
    EXPECT_EQ(type_letter(s), 'S');
    EXPECT_EQ(type_from_letter('j'), j);
    EXPECT_EQ(type_from_letter('n'), n);
    EXPECT_EQ(type_from_letter('A'), std::nullopt);
    EXPECT_EQ(type_from_letter('\0'), std::nullopt);
}

}  // namespace
}  // namespace physics
