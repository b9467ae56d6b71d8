// Conversions of thermocouple signals to degrees, at the worked values and the segment joins.
#include "tcmon/thermocouple.h"

#include <gtest/gtest.h>

#include <cmath>

#include "physics/conversion_mode.h"

namespace tcmon {
namespace {

using Conversion = float (*)(float, float);

struct ConversionCase {
    const char* name;
    Conversion convert;
    float tc_signal;
    float cold_junction_c;
    float expected_c;
};

// Exact single-precision results: each expected value is the float nearest to the decimal shown.
const ConversionCase exact_cases[] = {
    // Signal 0 gives back the cold junction while the compensated signal stays in the segment
    // through 0 degrees.
    {"K 0 at 25", convert_type_k, 0.0f, 25.0f, 25.0f},
    {"T 0 at 25", convert_type_t, 0.0f, 25.0f, 25.0f},
    {"E 0 at 25", convert_type_e, 0.0f, 25.0f, 25.0f},
    {"J 0 at 25", convert_type_j, 0.0f, 25.0f, 25.0f},
    {"K 0 at -10", convert_type_k, 0.0f, -10.0f, -10.0f},
    {"E 0 at -10", convert_type_e, 0.0f, -10.0f, -10.0f},
    {"J 0 at -10", convert_type_j, 0.0f, -10.0f, -10.0f},
    // Type T below 0 falls into its own segment of slope 3.74.
    {"T 0 at -10", convert_type_t, 0.0f, -10.0f, -10.802139f},
    // A signal on a bound belongs to the next segment.
    {"K on bound 326", convert_type_k, 326.0f, 0.0f, 80.0f},
    {"K below bound 326", convert_type_k, 325.9f, 0.0f, 80.073708f},
    {"K on bound 654", convert_type_k, 654.0f, 0.0f, 160.0f},
    {"K on bound 5241", convert_type_k, 5241.0f, 0.0f, 1300.0f},
    {"T on bound -112", convert_type_t, -112.0f, 0.0f, -29.946524f},
    // No limit above the last bound or below the first.
    {"K above last bound", convert_type_k, 6000.0f, 0.0f, 1521.2828f},
    {"K below 0", convert_type_k, -200.0f, 0.0f, -49.140045f},
    // Compensated 1081.4 lies in segment 3.
    {"K compensated", convert_type_k, 1000.0f, 20.0f, 266.31842f},
};

TEST(Thermocouple, ConvertsWorkedValuesExactly) {
    for (const auto& c : exact_cases) {
        EXPECT_EQ(c.convert(c.tc_signal, c.cold_junction_c), c.expected_c) << c.name;
    }
}

// Just below a bound the lower segment still holds, and the segments meet only nearly.
TEST(Thermocouple, SegmentsMeetOnlyNearly) {
    struct JoinCase {
        const char* name;
        Conversion convert;
        float bound;
        float below_bound_c;  // the lower segment's value just below the bound, to 0.01
    };
    const JoinCase cases[] = {
        {"K 326", convert_type_k, 326.0f, 80.098f},
        {"K 654", convert_type_k, 654.0f, 159.81f},
        {"T -112", convert_type_t, -112.0f, -30.0f},
    };
    for (const auto& c : cases) {
        const float just_below = std::nextafter(c.bound, -1.0e6f);
        EXPECT_NEAR(c.convert(just_below, 0.0f), c.below_bound_c, 0.005) << c.name;
    }
}

// The types with a table are the ones a table monitor converts by it, and no others.
TEST(Thermocouple, TablesAreForKTEAndJAlone) {
    using enum physics::ThermocoupleType;
    for (const auto type : {k, t, e, j, b, n, r, s}) {
        const bool by_table = physics::conversion_for(physics::ConversionMode::table, type) ==
                              physics::ConversionMode::table;
        EXPECT_EQ(thermocouple_table(type) != nullptr, by_table) << physics::type_letter(type);
        EXPECT_EQ(physics::conversion_for(physics::ConversionMode::its90, type),
                  physics::ConversionMode::its90);
    }
    EXPECT_EQ(thermocouple_table(t), &type_t_table);
    EXPECT_EQ(thermocouple_table(s), nullptr);
}

}  // namespace
}  // namespace tcmon
