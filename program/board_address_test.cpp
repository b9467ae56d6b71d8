// The base address to port numbers: each port from its own real, halves to even, range checked.
#include "program/board_address.h"

#include <gtest/gtest.h>

#include "console/testing/screen_fixture.h"

namespace program {
namespace {

TEST(BoardPorts, EachPortIsConvertedFromItsOwnReal) {
    struct Case {
        float base_address;
        board::BoardPorts expected;
    };
    const Case cases[] = {
        {797.0f, {797, 796, 798}},     {769.0f, {769, 768, 770}},
        {770.5f, {770, 770, 772}},      // 769.5 and 771.5: halves to the even neighbour
        {797.5f, {798, 796, 798}},      // 796.5 -> 796, 798.5 -> 798
        {768.99999f, {769, 768, 770}},  // the single-precision value is 769
        {0.0f, {0, 65535, 1}},          // -1 is port 65535, as the port rule has it
    };
    for (const auto& c : cases) {
        const board::BoardPorts ports = board_ports(c.base_address);
        EXPECT_EQ(ports.base_port, c.expected.base_port) << c.base_address;
        EXPECT_EQ(ports.status_port, c.expected.status_port) << c.base_address;
        EXPECT_EQ(ports.high_byte_port, c.expected.high_byte_port) << c.base_address;
    }
}

TEST(BoardPorts, APortPastTheRangeStopsWithOverflow) {
    // 65535 is a port itself, but its high-byte port 65536 is not.
    console::testing::ConsoleFixture f;
    EXPECT_THROW(board_ports(65535.0f), console::testing::ProcessExited);
    EXPECT_EQ(f.row(2).rfind("Overflow in module tcmon    at address ", 0), 0u) << f.row(2);
}

}  // namespace
}  // namespace program
