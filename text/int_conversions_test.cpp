// Real to integer conversions: ties to even and the "Overflow" stop.
#include "text/int_conversions.h"

#include <gtest/gtest.h>

#include "console/testing/screen_fixture.h"

namespace text {
namespace {

using console::testing::ConsoleFixture;
using console::testing::ProcessExited;

TEST(ToInt, HalvesGoToEven) {
    struct Case {
        double value;
        int expected;
    };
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
    console::testing::ConsoleFixture f;
    EXPECT_THROW(to_int16(32767.5), console::testing::ProcessExited);
    EXPECT_NE(f.cells.row_text(2).find("Overflow in module tcmon    at address "),
              std::string::npos);
    EXPECT_THROW(to_int32(2147483647.5), console::testing::ProcessExited);
    EXPECT_THROW(to_port(65535.5), console::testing::ProcessExited);
    EXPECT_THROW(to_port(-32768.6), console::testing::ProcessExited);
    EXPECT_THROW(to_port(1e10), console::testing::ProcessExited);
}

}  // namespace
}  // namespace text
