// The handshake's port order, bit meanings, sample coding and the bound on the busy wait.
#include "board/handshake.h"

#include <gtest/gtest.h>

#include "board/testing/scene_board.h"

#include <chrono>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "board/sim_scene.h"
#include "board/simulated_board.h"
#include "board/testing/logging_port_bus.h"

namespace board {
namespace {

using testing::AccessKind;
using testing::LoggingPortBus;
using testing::PortAccess;

constexpr BoardPorts ports_797{797, 796, 798};

// Gives each port's bytes from a script, in turn; an exhausted script reads 0xFF.
class ScriptedBus final : public PortBus {
  public:
    void script(std::uint16_t port, std::vector<std::uint8_t> bytes) {
        bytes_[port].assign(bytes.begin(), bytes.end());
    }
    std::uint8_t read_port(std::uint16_t port) override {
        ports_read.push_back(port);
        auto& bytes = bytes_[port];
        if (bytes.empty()) {
            return 0xFF;
        }
        const std::uint8_t byte = bytes.front();
        bytes.pop_front();
        return byte;
    }
    void write_port(std::uint16_t, std::uint8_t) override {}
    std::vector<std::uint16_t> ports_read;

  private:
    std::map<std::uint16_t, std::deque<std::uint8_t>> bytes_;
};

PortAccess read_of(std::uint16_t port, std::uint8_t value) {
    return {AccessKind::read, port, value};
}

TEST(BoardPorts, EachPortIsConvertedFromItsOwnReal) {
    struct Case {
        float base_address;
        BoardPorts expected;
    };
    const Case cases[] = {
        {797.0f, {797, 796, 798}},     {769.0f, {769, 768, 770}},
        {770.5f, {770, 770, 772}},      // 769.5 and 771.5: halves to the even neighbour
        {797.5f, {798, 796, 798}},      // 796.5 -> 796, 798.5 -> 798
        {768.99999f, {769, 768, 770}},  // the single-precision value is 769
    };
    for (const auto& c : cases) {
        const BoardPorts ports = board_ports(c.base_address);
        EXPECT_EQ(ports.base_port, c.expected.base_port) << c.base_address;
        EXPECT_EQ(ports.status_port, c.expected.status_port) << c.base_address;
        EXPECT_EQ(ports.high_byte_port, c.expected.high_byte_port) << c.base_address;
    }
}

TEST(WaitUntilReady, OnlyTheBusyBitHoldsASampleBack) {
    const std::uint8_t ready_bytes[] = {0x80, 0x01, 0xFD, 0x00, 0x7D};
    const std::uint8_t busy_bytes[] = {0x02, 0xFF, 0x82, 0x03};
    for (std::uint8_t busy : busy_bytes) {
        for (std::uint8_t ready : ready_bytes) {
            ScriptedBus bus;
            bus.script(796, {busy, busy, ready});
            EXPECT_TRUE(wait_until_ready(bus, ports_797));
            EXPECT_EQ(bus.ports_read, (std::vector<std::uint16_t>{796, 796, 796}))
                << "busy " << int{busy} << ", ready " << int{ready};
        }
    }
}

TEST(DigitalInputOn, Bit7ZeroIsOnWhateverTheBusyBit) {
    struct Case {
        std::uint8_t status;
        bool on;
    };
    const Case cases[] = {{0x80, false}, {0x82, false}, {0xFF, false},
                          {0x7F, true},  {0x00, true},  {0x02, true}};
    for (const auto& c : cases) {
        ScriptedBus bus;
        bus.script(796, {c.status});
        EXPECT_EQ(digital_input_on(bus, ports_797), c.on) << int{c.status};
        EXPECT_EQ(bus.ports_read, (std::vector<std::uint16_t>{796}));
    }
}

TEST(ReadSample, HighBytePortFirstThenBasePort) {
    struct Case {
        std::uint8_t high_byte;
        std::uint8_t low_byte;
        std::uint16_t sample;
    };
    const Case cases[] = {
        {0x80, 0x00, 32768},  {0x00, 0xFF, 255},   {0xFF, 0x00, 65280},
        {0x12, 0x34, 0x1234}, {0xFF, 0xFF, 65535}, {0x00, 0x00, 0},
    };
    for (const auto& c : cases) {
        ScriptedBus bus;
        bus.script(798, {c.high_byte});
        bus.script(797, {c.low_byte});
        EXPECT_EQ(read_sample(bus, ports_797), c.sample);
        EXPECT_EQ(bus.ports_read, (std::vector<std::uint16_t>{798, 797}));
    }
}

TEST(SumSamples, AddsEverySampleExactly) {
    struct Case {
        std::string_view scene;
        int sample_count;
        std::int32_t sum;
    };
    const Case cases[] = {
        {"0=65535", 100, 6'553'500},
        {"0=0", 40, 0},
        {"0=32768/32769", 100, 3'276'850},
        {"0=32769,busy=0", 40, 1'310'760},
        {"0=1/2/3,busy=5", 7, 1 + 2 + 3 + 1 + 2 + 3 + 1},
    };
    for (const auto& c : cases) {
        auto board = testing::scene_board(c.scene);
        select_channel(*board, ports_797, 0);
        discard_read(*board, ports_797);
        EXPECT_EQ(sum_samples(*board, ports_797, c.sample_count), c.sum) << c.scene;
    }
}

TEST(Reading, PortAccessesComeInTheHandshakeOrder) {
    auto board = testing::scene_board("0x17=0x0102/0x0304/0x0506,busy=2");
    LoggingPortBus bus(*board);

    select_channel(bus, ports_797, 0x17);
    discard_read(bus, ports_797);
    const auto sum = sum_samples(bus, ports_797, 3);
    const bool input_on = digital_input_on(bus, ports_797);

    EXPECT_EQ(sum, 0x0102 + 0x0304 + 0x0506);
    EXPECT_FALSE(input_on);
    // Status 0x82: input off and busy; 0x80: input off and ready.
    const std::vector<PortAccess> expected = {
        {AccessKind::write, 797, 0x17},
        read_of(797, 0x02),  // the discarded read: low byte of the waiting conversion
        read_of(796, 0x82),
        read_of(796, 0x82),
        read_of(796, 0x80),
        read_of(798, 0x01),
        read_of(797, 0x02),
        read_of(796, 0x82),
        read_of(796, 0x82),
        read_of(796, 0x80),
        read_of(798, 0x03),
        read_of(797, 0x04),
        read_of(796, 0x82),
        read_of(796, 0x82),
        read_of(796, 0x80),
        read_of(798, 0x05),
        read_of(797, 0x06),
        read_of(796, 0x82),  // the digital input, between readings
    };
    const auto log = bus.log();
    EXPECT_EQ(std::vector<PortAccess>(log.begin(), log.end()), expected);
}

TEST(Reading, TouchesNoPortOutsideTheBoardsThree) {
    struct Case {
        std::string_view scene;
        float base_address;
    };
    const Case cases[] = {
        {"0=100/200,0x30=7,busy=3,din=on", 797.0f},
        {"base=769,0x20=5/6/7,busy=1", 769.0f},
        {"base=0x312", 786.0f},
    };
    for (const auto& c : cases) {
        auto board = testing::scene_board(c.scene);
        LoggingPortBus bus(*board);
        const BoardPorts ports = board_ports(c.base_address);
        for (std::uint8_t channel_code : {0x00, 0x10, 0x20, 0x30, 0x17}) {
            select_channel(bus, ports, channel_code);
            discard_read(bus, ports);
            EXPECT_TRUE(sum_samples(bus, ports, 40).has_value()) << c.scene;
            static_cast<void>(digital_input_on(bus, ports));
        }
        std::bitset<65536> expected;
        expected.set(ports.status_port).set(ports.base_port).set(ports.high_byte_port);
        EXPECT_EQ(bus.ports_touched(), expected) << c.scene;
    }
}

TEST(Reading, StuckBusyBitFailsTheReadingAfterTheTimeout) {
    auto board = testing::scene_board("busy=stuck");
    LoggingPortBus bus(*board, 4096);

    const auto start = std::chrono::steady_clock::now();
    select_channel(bus, ports_797, 0x05);
    discard_read(bus, ports_797);
    const auto sum = sum_samples(bus, ports_797, 100);
    const auto waited = std::chrono::steady_clock::now() - start;

    EXPECT_FALSE(sum.has_value());
    EXPECT_GE(waited, busy_timeout_ms);
    // A loose guard against a wait with no bound at all; not a speed figure.
    EXPECT_LT(waited, std::chrono::seconds(10));
    // Only status reads after the discarded read: no sample is read while busy.
    std::bitset<65536> expected;
    expected.set(796).set(797);
    EXPECT_EQ(bus.ports_touched(), expected);
    const auto log = bus.log();
    ASSERT_GT(log.size(), 64u);
    for (std::size_t i = 2; i < log.size(); ++i) {
        ASSERT_EQ(log[i], read_of(796, 0x82)) << i;
    }
}

TEST(Reading, NoBoardAtTheAddressFailsTheReading) {
    // The board sits at 797; an address of 780 finds only ports that read 0xFF.
    auto board = testing::scene_board("");
    LoggingPortBus bus(*board, 16);
    const BoardPorts ports = board_ports(780.0f);
    select_channel(bus, ports, 0x10);
    discard_read(bus, ports);
    EXPECT_FALSE(wait_until_ready(bus, ports));
    EXPECT_FALSE(digital_input_on(bus, ports));
    EXPECT_EQ(bus.log()[2], read_of(779, 0xFF));
}

}  // namespace
}  // namespace board
