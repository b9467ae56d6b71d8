// Volts to the converter's count: the ends, the halves of the scale and of a count, the clamp.
#include "board/converter_count.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "physics/installation.h"

namespace board {
namespace {

TEST(CountFromVolts, TheConvertersScaleRoundedAndClamped) {
    constexpr double count_v = physics::converter_v_per_count;
    struct Case {
        double volts;
        std::uint16_t count;
    };
    for (const Case& c : {
             Case{0.0, 32768},
             Case{-0.0, 32768},
             Case{5.0, 65535},  // 32768.04 counts above 0 V: one past the top, clamped
             Case{32767 * count_v, 65535},
             Case{-5.0, 0},  // 32768.04 below: rounds to exactly count 0
             Case{-32768 * count_v, 0},
             Case{2.5, 49152},  // 16384.02 counts
             Case{-2.5, 16384},
             Case{1.0, 32768 + 6554},     // 6553.60 counts
             Case{0.5 * count_v, 32769},  // a half count goes away from 0 V
             Case{-0.5 * count_v, 32767},
             Case{0.4999 * count_v, 32768},
             Case{-0.4999 * count_v, 32768},
             Case{1.5 * count_v, 32770},
             Case{10.0, 65535},
             Case{-10.0, 0},
             Case{1e300, 65535},
             Case{-1e300, 0},
             Case{std::numeric_limits<double>::quiet_NaN(), 0},
         }) {
        EXPECT_EQ(count_from_volts(c.volts), c.count) << c.volts << " V";
    }
}

}  // namespace
}  // namespace board
