// The viewer's averaged channel reading: worked values and the order of port accesses.
#include "adcview/channel_reading.h"

#include <gtest/gtest.h>

#include <csignal>

#include "board/testing/logging_port_bus.h"
#include "board/testing/scene_board.h"
#include "board/testing/timed_port_bus.h"
#include "core/orderly_end.h"
#include "core/testing/end_request_catcher.h"
#include "core/testing/manual_clock.h"

namespace adcview {
namespace {

const board::BoardPorts ports_797{797, 796, 798};

// One reading on bus at port 797, in simulated time: every port access takes 1 us.
std::optional<ChannelReading> read_on(board::PortBus& bus, int channel) {
    core::testing::ManualClock clock;
    board::testing::TimedPortBus timed_bus(bus, clock, std::chrono::microseconds(1));
    board::Handshake handshake(timed_bus, ports_797, clock);
    return read_channel(handshake, channel);
}

TEST(ReadChannel, WorkedValues) {
    struct Case {
        std::string samples;  // the channel's sample list, one conversion each, cyclically
        float average_count;
        float voltage_v;
    };
    for (const Case& c : {
             Case{"32768", 32768.0f, 0.0f},
             Case{"0", 0.0f, -5.0000038f},
             Case{"65535", 65535.0f, 4.9998512f},
             Case{"32769/32768/32768/32768/32768/32768/32768/32768/32768/32768/32768/32768/32768/"
                  "32768/32768/32768/32768/32768/32768/32768/32768/32768/32768/32768/32768/32768/"
                  "32768/32768/32768/32768/32768/32768/32768/32768/32768/32768/32768/32768/32768/"
                  "32768",
                  32768.0234375f, 0.0000035762812f},
             Case{"32768/32769", 32768.5f, 0.000076294f},
             Case{"32767", 32767.0f, -0.000152588f},
         }) {
        auto board = board::testing::scene_board("32=" + c.samples);
        std::optional<ChannelReading> reading = read_on(*board, 2);
        ASSERT_TRUE(reading);
        EXPECT_EQ(reading->average_count, c.average_count) << c.samples;
        EXPECT_FLOAT_EQ(reading->voltage_v, c.voltage_v) << c.samples;
    }
}

TEST(ReadChannel, ZeroCountGivesExactlyZeroVolts) {
    auto board = board::testing::scene_board("48=32768");
    EXPECT_EQ(read_on(*board, 3)->voltage_v, 0.0f);
}

TEST(ReadChannel, SelectsDiscardsThenFortySamples) {
    auto board = board::testing::scene_board("32=100,busy=2");
    board::testing::LoggingPortBus bus(*board);
    ASSERT_TRUE(read_on(bus, 2));
    auto log = bus.log();
    using board::testing::AccessKind;
    using board::testing::PortAccess;
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], (PortAccess{AccessKind::write, 797, 0x20}));
    EXPECT_EQ(log[1], (PortAccess{AccessKind::read, 797, log[1].value}));
    // Then, 40 times: status reads until the busy bit is 0, the high byte, the low byte.
    std::size_t at = 2;
    for (int sample = 0; sample < 40; ++sample) {
        int status_reads = 0;
        while (at < log.size() && log[at].port == 796) {
            ++status_reads;
            ++at;
        }
        EXPECT_EQ(status_reads, 3) << "sample " << sample;  // two busy, one ready
        ASSERT_LT(at + 1, log.size());
        EXPECT_EQ(log[at].port, 798);
        EXPECT_EQ(log[at + 1].port, 797);
        at += 2;
    }
    EXPECT_EQ(at, log.size());
}

TEST(ReadChannel, BoardThatNeverAnswersFailsTheReading) {
    auto board = board::testing::scene_board("busy=stuck");
    EXPECT_FALSE(read_on(*board, 0));
    auto elsewhere =
        board::testing::scene_board("base=780");  // nothing at 797: the status port reads 0xFF
    EXPECT_FALSE(read_on(*elsewhere, 0));
}

TEST(ReadChannel, AnEndHandedBackByTheBusyWaitIsCarriedOutByTheReading) {
    auto stuck = board::testing::scene_board("busy=stuck");
    board::testing::LoggingPortBus bus(*stuck, 4096);
    core::testing::ManualClock clock;
    board::Handshake handshake(bus, ports_797, clock, core::end_pending);
    core::testing::EndRequestCatcher catcher(clock);
    core::request_end_by_signal(SIGTERM);
    EXPECT_THROW(read_channel(handshake, 1), core::testing::EndCarriedOut);
    // The selection, the discarded read, and the status reads up to the first look for an end:
    // the round of reads before the deadline is set and the round after it.
    EXPECT_EQ(bus.access_count(), 2 + 2 * board::status_reads_per_clock_check);
}

}  // namespace
}  // namespace adcview
