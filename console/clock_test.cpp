// The seconds-since-midnight clock.
#include "console/clock.h"

#include <gtest/gtest.h>

#include "console/testing/fakes.h"

namespace console {
namespace {

// Checks that clock readings become the nearest single-precision seconds.
TEST(SecondsSinceMidnight, RoundsThroughExtendedToSingle) {
    struct Case {
        int h, m, s, c;
        float expected;
    };
    // Near 45296 floats lie 1/256 apart, so .78 (199.68/256) rounds to 200/256, or .78125; near
    // 86399 the step is 1/128.
    for (Case c : {Case{12, 34, 56, 78, 45296.78125f}, Case{23, 59, 59, 99, 86399.9921875f},
                   Case{0, 0, 0, 0, 0.0f}, Case{0, 0, 0, 5, 0.05f}}) {
        testing::SettableClock clock;
        clock.set(c.h, c.m, c.s, c.c);
        EXPECT_EQ(seconds_since_midnight(clock), c.expected) << c.h << ":" << c.m << ":" << c.s;
    }
}

}  // namespace
}  // namespace console
