// The reference conversion on worked thermocouple scenes and at the ends of the functions.
#include "tcmon/reference_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tcmon {
namespace {

using enum physics::ThermocoupleType;

struct Scene {
    const char* name;
    physics::ThermocoupleType type;
    float tc_signal;  // (E(hot) - E(cold junction)) x 100, worked out from the direct functions
    double cold_junction_c;
    double hot_junction_c;
};

const Scene scenes[] = {
    {"K at the cold junction", k, 0.0f, 25.0, 25.0},
    {"K liquid nitrogen", k, -682.914306640625f, 25.0, -196.0},
    {"K near the bottom", k, -672.8345336914062f, 21.0, -199.9},
    {"K third inverse piece", k, 4047.748779296875f, 20.0, 1000.0},
    {"T hot", t, 1399.1619873046875f, 22.0, 300.0},
    {"T cold", t, -535.7713012695312f, 18.0, -150.0},
    {"E", e, 3551.024169921875f, 25.0, 500.0},
    {"J above its direct join", j, 5059.99951171875f, 25.0, 900.0},
    {"J cold", j, -916.7771606445312f, 25.0, -200.0},
    {"B kiln", b, 678.8919677734375f, 25.0, 1200.0},
    {"N furnace", n, 3559.689208984375f, 25.0, 1000.0},
    {"R furnace", r, 1308.7386474609375f, 25.0, 1200.0},
    {"S furnace", s, 1301.64697265625f, 25.0, 1300.0},
    {"N cold", n, -464.9021911621094f, 25.0, -200.0},
};

TEST(ReferenceConversion, GivesTheHotJunctionWithinTheInverseError) {
    for (const auto& s : scenes) {
        const ReferenceTemperature result =
            convert_reference(s.type, s.tc_signal, s.cold_junction_c);
        ASSERT_EQ(result.outcome, ReferenceOutcome::temperature) << s.name;
        EXPECT_NEAR(result.temperature_c, s.hot_junction_c, 0.06) << s.name;
    }
}

// A thermocouple of each type without a segment table, its signal made from the direct function
// at every hundredth of a degree over its converted range, comes back within 0.01 degrees: only
// the single-precision signal and result stand between them. The cold junction at 25 degrees
// is added back by the same direct function.
TEST(ReferenceConversion, SolvedTypesComeBackFromTheirSignalWithinAHundredthOfADegree) {
    constexpr double cold_junction_c = 25.0;
    for (auto type : {b, n, r, s}) {
        const char letter = physics::type_letter(type);
        const physics::Interval range_c = physics::converted_range_c(type);
        const physics::Interval range_mv = physics::inverse_range_mv(type);
        const double cold_junction_mv = physics::its90_emf_mv(type, cold_junction_c).value;
        const auto from_centi_c = static_cast<int>(std::lround(range_c.low * 100.0));
        const auto to_centi_c = static_cast<int>(std::lround(range_c.high * 100.0));
        double worst_c = 0.0;
        for (int centi_c = from_centi_c; centi_c <= to_centi_c; ++centi_c) {
            const double hot_c = centi_c / 100.0;
            const double emf_mv = physics::its90_emf_mv(type, hot_c).value;
            const auto tc_signal = static_cast<float>((emf_mv - cold_junction_mv) * 100.0);
            const ReferenceTemperature result = convert_reference(type, tc_signal, cold_junction_c);
            if (result.outcome != ReferenceOutcome::temperature) {
                // Only at an end, where the single-precision signal may fall just beyond it.
                EXPECT_TRUE(centi_c == from_centi_c || centi_c == to_centi_c)
                    << letter << " " << hot_c;
                EXPECT_EQ(result.outcome,
                          centi_c == from_centi_c ? ReferenceOutcome::low : ReferenceOutcome::high)
                    << letter;
                EXPECT_NEAR(emf_mv, centi_c == from_centi_c ? range_mv.low : range_mv.high, 1e-6)
                    << letter;
                continue;
            }
            worst_c =
                std::max(worst_c, std::abs(static_cast<double>(result.temperature_c) - hot_c));
        }
        EXPECT_LE(worst_c, 0.01) << letter;
    }
}

TEST(ReferenceConversion, ColdJunctionCountsZeroDegreesAs273_15Kelvin) {
    EXPECT_NEAR(reference_cold_junction_c(3398.91, 11.4), 25.0, 1e-9);
    EXPECT_NEAR(reference_cold_junction_c(3112.2, 11.4), -0.15, 1e-9);
    // From the sensor's millivolts as the monitor reads them, in single precision: the same as
    // a cold junction of 25 degrees (273 kelvin at 0 degrees would make it 0.15 more).
    const ReferenceTemperature result = convert_reference(k, 0.0f, 3398.91f, 11.4f);
    ASSERT_EQ(result.outcome, ReferenceOutcome::temperature);
    EXPECT_NEAR(result.temperature_c, convert_reference(k, 0.0f, 25.0).temperature_c, 1e-4);
}

struct Beyond {
    const char* name;
    physics::ThermocoupleType type;
    float tc_signal;
    double cold_junction_c;
    ReferenceOutcome outcome;
};

// With the cold junction at 0 degrees the EMF is the signal itself, so the inverse ranges'
// stated ends can be met to the float.
const Beyond range_cases[] = {
    {"K lowest EMF", k, -589.1f, 0.0, ReferenceOutcome::temperature},
    {"K below lowest EMF", k, -589.2f, 0.0, ReferenceOutcome::low},
    {"K highest EMF", k, 5488.5f, 0.0, ReferenceOutcome::temperature},
    {"K above highest EMF", k, 5488.7f, 0.0, ReferenceOutcome::high},
    {"T below lowest EMF", t, -560.4f, 0.0, ReferenceOutcome::low},
    {"E above highest EMF", e, 7637.4f, 0.0, ReferenceOutcome::high},
    {"J below lowest EMF", j, -809.6f, 0.0, ReferenceOutcome::low},
    // -205 and 1380 degrees with the cold junction at 25.
    {"K below -200", k, -696.5612182617188f, 25.0, ReferenceOutcome::low},
    {"K above 1372", k, 5415.68017578125f, 25.0, ReferenceOutcome::high},
    // A cold junction within the direct function but below the lowest inverse range.
    {"K cold junction at -250", k, 0.0f, -250.0, ReferenceOutcome::low},
    // A cold junction outside its type's direct function.
    {"K cold junction below -270", k, 0.0f, -270.5, ReferenceOutcome::low},
    {"J cold junction below -210", j, 0.0f, -210.5, ReferenceOutcome::low},
    {"J cold junction above 1200", j, -1000.0f, 1200.5, ReferenceOutcome::high},
    {"T cold junction above 400", t, -1000.0f, 400.5, ReferenceOutcome::high},
    // Type B below E(250 C) = 0.29128 mV, whatever the cold junction; and at it.
    {"B below 250", b, 29.12f, 0.0, ReferenceOutcome::low},
    {"B at 250", b, 29.13f, 0.0, ReferenceOutcome::temperature},
    {"B at the cold junction", b, 0.0f, 25.0, ReferenceOutcome::low},
    {"B above 1820", b, 1382.1f, 0.0, ReferenceOutcome::high},
    {"B cold junction below 0", b, 100.0f, -0.5, ReferenceOutcome::low},
    {"N below -270", n, -434.6f, 0.0, ReferenceOutcome::low},
    {"N above 1300", n, 4751.3f, 0.0, ReferenceOutcome::high},
    {"R below -50", r, -22.7f, 0.0, ReferenceOutcome::low},
    {"S above 1768.1", s, 1869.4f, 0.0, ReferenceOutcome::high},
    {"S cold junction below -50", s, 100.0f, -50.5, ReferenceOutcome::low},
};

TEST(ReferenceConversion, BeyondTheFunctionsIsLowOrHigh) {
    for (const auto& c : range_cases) {
        EXPECT_EQ(convert_reference(c.type, c.tc_signal, c.cold_junction_c).outcome, c.outcome)
            << c.name;
    }
    // A sensor reading nothing puts the cold junction at absolute zero.
    EXPECT_EQ(convert_reference(k, 0.0f, 0.0f, 11.4f).outcome, ReferenceOutcome::low);
}

}  // namespace
}  // namespace tcmon
