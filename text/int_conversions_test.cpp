// Real to integer conversions: ties to even and the "Overflow" stop.
#include "text/int_conversions.h"

#include <gtest/gtest.h>

#include "core/testing/error_stop_catcher.h"
#include "text/messages.h"

namespace text {
namespace {

// Checks the three conversions at ties and at the ends of their ranges. Accepted values are
// compared as results, while a refused one must arrive as the exception that the catcher's stop
// raises.
TEST(ToInt, HalvesGoToEven) {
    struct Case {
        double value;
        int expected;
    };
    // The range is checked after rounding: -32768.5 has the odd floor -32769, so it goes up to
    // -32768 and fits.
    for (Case c : {Case{0.5, 0}, Case{1.5, 2}, Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2},
                   Case{-3.5, -4}, Case{32767.4, 32767}, Case{-32768.5, -32768}}) {
        EXPECT_EQ(to_int16(c.value), c.expected) << c.value;
    }
    EXPECT_EQ(to_int32(327685.5), 327686);
    EXPECT_EQ(to_int32(327684.5), 327684);
    EXPECT_EQ(to_int32(-2147483648.4), -2147483647 - 1);
}

TEST(ToPort, WrapsNegativeAndRoundsHalvesToEven) {
    struct Case {
        double value;
        unsigned expected;
    };
    for (Case c : {Case{797.5, 798}, Case{796.5, 796}, Case{-1, 65535}, Case{-32768, 32768},
                   Case{65535.4, 65535}, Case{0, 0}}) {
        EXPECT_EQ(to_port(c.value), c.expected) << c.value;
    }
}

TEST(ToInt, OutOfRangeStopsWithOverflow) {
    core::testing::ErrorStopCatcher stops;
    try {
        to_int16(32767.5);
        ADD_FAILURE() << "no stop";
    } catch (const core::testing::ErrorStopped& stopped) {
        EXPECT_EQ(stopped.message, message::overflow);
    }
    EXPECT_THROW(to_int32(2147483647.5), core::testing::ErrorStopped);
    EXPECT_THROW(to_port(65535.5), core::testing::ErrorStopped);
    // Rounds to -32769, which passes the 32-bit check but not the port's own; 1e10 already fails
    // the first.
    EXPECT_THROW(to_port(-32768.6), core::testing::ErrorStopped);
    EXPECT_THROW(to_port(1e10), core::testing::ErrorStopped);
}

}  // namespace
}  // namespace text
