// The port gate: what it lets through before and after narrowing, and how ports are named.
#include "board/port_gate.h"

#include <gtest/gtest.h>

#include "board/sim_scene.h"
#include "board/simulated_board.h"
#include "board/testing/logging_port_bus.h"

namespace board {
namespace {

TEST(DescribePorts, DecimalAndHex) {
    EXPECT_EQ(describe_ports({796, 798}), "796 to 798 (0x31C to 0x31E)");
    EXPECT_EQ(describe_ports({768, 798}), "768 to 798 (0x300 to 0x31E)");
    EXPECT_EQ(describe_ports({797, 797}), "797 (0x31D)");
}

TEST(PortGate, RefusesEveryPortOutsideTheSet) {
    std::string error;
    auto board = make_scene_board(*parse_sim_scene("base=770,busy=0", error));
    testing::LoggingPortBus behind(*board);
    PortGate gate(behind, {768, 798});

    EXPECT_EQ(gate.read_port(767), 0xFF);
    EXPECT_EQ(gate.read_port(799), 0xFF);
    gate.write_port(799, 1);
    EXPECT_EQ(behind.access_count(), 0u);
    EXPECT_EQ(gate.read_port(768), 0xFF);  // let through, but nothing answers there
    EXPECT_EQ(gate.read_port(769), 0x80);  // the board's status: ready, input off
    EXPECT_EQ(behind.access_count(), 2u);

    // Narrowed to ports that are not consecutive, as base address 770.5 gives them.
    gate.narrow_to(BoardPorts{770, 770, 772});
    for (std::uint32_t port = 768; port <= 798; ++port) {
        EXPECT_EQ(gate.allows(static_cast<std::uint16_t>(port)), port == 770 || port == 772)
            << port;
    }
    behind.clear();
    EXPECT_EQ(gate.read_port(769), 0xFF);
    EXPECT_EQ(gate.read_port(771), 0xFF);
    gate.write_port(771, 5);
    EXPECT_EQ(behind.access_count(), 0u);
    EXPECT_EQ(gate.read_port(770), 0x00);  // low byte of 32768
    EXPECT_EQ(gate.read_port(772), 0xFF);  // let through; the board's high byte is at 771
    EXPECT_EQ(behind.access_count(), 2u);

    // Narrowing never widens: ports outside the first set stay refused.
    gate.narrow_to(BoardPorts{900, 899, 901});
    EXPECT_FALSE(gate.allows(900));
    EXPECT_FALSE(gate.allows(770));
}

}  // namespace
}  // namespace board
