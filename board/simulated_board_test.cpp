// The simulated board: sample lists, conversion consumption, busy reads, digital input and the
// ports it answers at.
#include "board/simulated_board.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "board/demo_signals.h"
#include "board/handshake.h"
#include "board/port_gate.h"
#include "board/testing/logging_port_bus.h"
#include "board/testing/timed_port_bus.h"
#include "core/testing/manual_clock.h"

namespace board {
namespace {

class SimulatedBoardTest : public ::testing::Test {
  protected:
    void play(std::string_view scene_text) {
        std::string error;
        const auto scene = parse_sim_scene(scene_text, error);
        ASSERT_TRUE(scene.has_value()) << error;
        board_ = make_scene_board(*scene);
        ports_ = BoardPorts{scene->base_port, static_cast<std::uint16_t>(scene->base_port - 1),
                            static_cast<std::uint16_t>(scene->base_port + 1)};
        // Timed, so that a conversion that never comes fails the wait instead of hanging it.
        timed_bus_ =
            std::make_unique<testing::TimedPortBus>(*board_, clock_, std::chrono::microseconds(1));
        handshake_ = std::make_unique<Handshake>(*timed_bus_, ports_, clock_);
    }

    // Status reads until ready (at most limit), then the sample.
    std::uint16_t next_sample() {
        EXPECT_EQ(handshake_->wait_until_ready(), BusyWait::ready);
        return handshake_->read_sample();
    }

    std::vector<std::uint16_t> samples_of(std::uint8_t channel_code, int count) {
        handshake_->select_channel(channel_code);
        handshake_->discard_read();
        std::vector<std::uint16_t> samples;
        for (int i = 0; i < count; ++i) {
            samples.push_back(next_sample());
        }
        return samples;
    }

    int busy_reads_before_ready() {
        int busy_reads = 0;
        while ((board_->read_port(ports_.status_port) & busy_bit) != 0 && busy_reads < 100) {
            ++busy_reads;
        }
        return busy_reads;
    }

    core::testing::ManualClock clock_;
    std::unique_ptr<SimulatedBoard> board_;
    BoardPorts ports_;
    std::unique_ptr<testing::TimedPortBus> timed_bus_;
    std::unique_ptr<Handshake> handshake_;
};

TEST_F(SimulatedBoardTest, ListsCycleAndStartAgainOnSelection) {
    play("3=10/20/30,4=7");
    EXPECT_EQ(samples_of(3, 7), (std::vector<std::uint16_t>{10, 20, 30, 10, 20, 30, 10}));
    EXPECT_EQ(samples_of(3, 2), (std::vector<std::uint16_t>{10, 20}));
    EXPECT_EQ(samples_of(4, 2), (std::vector<std::uint16_t>{7, 7}));
    EXPECT_EQ(samples_of(5, 2), (std::vector<std::uint16_t>{32768, 32768}));
}

TEST_F(SimulatedBoardTest, OnlyHighThenLowConsumesAConversion) {
    play("0=0x0102/0x0304/0x0506,busy=0");
    handshake_->select_channel(0);
    // Low-byte reads alone (the discarded read) leave the conversion waiting.
    EXPECT_EQ(board_->read_port(797), 0x02);
    EXPECT_EQ(board_->read_port(797), 0x02);
    // A status read between the high and the low byte breaks the pair.
    EXPECT_EQ(board_->read_port(798), 0x01);
    static_cast<void>(board_->read_port(796));
    EXPECT_EQ(board_->read_port(797), 0x02);
    EXPECT_EQ(handshake_->read_sample(), 0x0102);
    EXPECT_EQ(handshake_->read_sample(), 0x0304);
}

TEST_F(SimulatedBoardTest, BusyReadsBeforeEachConversion) {
    for (int busy_reads : {0, 1, 5}) {
        play("busy=" + std::to_string(busy_reads));
        handshake_->select_channel(1);
        EXPECT_EQ(busy_reads_before_ready(), busy_reads);
        // Ready stays ready until the conversion is read out.
        EXPECT_EQ(board_->read_port(796) & busy_bit, 0);
        static_cast<void>(handshake_->read_sample());
        EXPECT_EQ(busy_reads_before_ready(), busy_reads);
    }
    play("busy=stuck");
    EXPECT_EQ(busy_reads_before_ready(), 100);
}

TEST_F(SimulatedBoardTest, DigitalInputIsBit7OfTheStatus) {
    play("din=on,busy=0");
    EXPECT_EQ(board_->read_port(796), 0x00);
    play("din=off,busy=0");
    EXPECT_EQ(board_->read_port(796), 0x80);
    play("din=on,busy=stuck");
    EXPECT_EQ(board_->read_port(796), 0x02);
}

TEST_F(SimulatedBoardTest, AnswersOnlyAtItsThreePorts) {
    play("base=0x301,0=0x1234,0x20=0x5678,busy=0");
    EXPECT_EQ(samples_of(0, 1), (std::vector<std::uint16_t>{0x1234}));
    for (std::uint16_t port :
         std::initializer_list<std::uint16_t>{0, 767, 771, 796, 797, 798, 65535}) {
        EXPECT_EQ(board_->read_port(port), 0xFF) << port;
    }
    // Writes outside the base port select nothing.
    for (std::uint16_t port : std::initializer_list<std::uint16_t>{768, 770, 797}) {
        board_->write_port(port, 0x20);
    }
    EXPECT_EQ(handshake_->read_sample(), 0x1234);
    EXPECT_EQ(samples_of(0x20, 1), (std::vector<std::uint16_t>{0x5678}));
}

// A reading summed at once must leave the same sum and the same board as the reading port by
// port: the next status reads, samples and digital input all agree afterwards. Where a wait could
// reach the handshake's bound, the board declines and nothing is read.
TEST(SimulatedBoardAtOnce, GivesWhatThePortByPortReadingGives) {
    struct Case {
        const char* scene;  // nullptr: the demo board
        std::uint8_t channel_code;
        int sample_count;
        bool at_once;
    };
    const Case cases[] = {
        {"3=10/20/30,busy=0", 3, 7, true},
        {"3=10/20/30,din=on", 3, 100, true},
        {"0x17=65535/0/1,busy=63", 0x17, 5, true},
        {"3=10/20/30", 4, 3, true},  // an empty list: 0 V
        {"3=10/20/30", 3, 0, true},
        {nullptr, 0x11, 100, true},  // noise from the generator
        {nullptr, 0x13, 1000, true},
        {"3=10/20/30,busy=64", 3, 5, false},
        {"3=10/20/30,busy=stuck", 3, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene == nullptr ? "demo" : c.scene);
        core::testing::ManualClock clock;
        std::string error;
        const auto scene = parse_sim_scene(c.scene == nullptr ? "" : c.scene, error);
        ASSERT_TRUE(scene.has_value()) << error;
        auto make_board = [&] {
            return c.scene == nullptr ? make_demo_board(clock) : make_scene_board(*scene);
        };
        const std::unique_ptr<SimulatedBoard> by_ports = make_board();
        const std::unique_ptr<SimulatedBoard> at_once = make_board();
        const BoardPorts ports{scene->base_port, static_cast<std::uint16_t>(scene->base_port - 1),
                               static_cast<std::uint16_t>(scene->base_port + 1)};
        // The logging bus passes on single accesses only, so its handshake reads port by port.
        testing::LoggingPortBus single_accesses(*by_ports);
        Handshake port_by_port(single_accesses, ports, clock);
        for (SimulatedBoard* board : {by_ports.get(), at_once.get()}) {
            board->write_port(ports.base_port, c.channel_code);
            static_cast<void>(board->read_port(ports.base_port));
        }
        const SampleSum expected =
            c.at_once ? port_by_port.sum_samples(c.sample_count) : SampleSum{};
        const std::optional<std::int32_t> sum =
            at_once->sum_ready_conversions(ports, c.sample_count);
        ASSERT_EQ(sum.has_value(), c.at_once);
        if (c.at_once) {
            EXPECT_EQ(expected.wait, BusyWait::ready);
            EXPECT_EQ(*sum, expected.sum);
        }
        for (int read = 0; read < 70; ++read) {
            for (std::uint16_t port :
                 {ports.status_port, ports.status_port, ports.high_byte_port, ports.base_port}) {
                ASSERT_EQ(at_once->read_port(port), by_ports->read_port(port))
                    << "read " << read << " of port " << port;
            }
        }
    }
}

// The gate hands a whole reading on only while it allows all three of the board's ports.
TEST(SimulatedBoardAtOnce, TheGateKeepsItToTheAllowedPorts) {
    std::string error;
    const auto scene = parse_sim_scene("0x17=100/200,busy=0", error);
    ASSERT_TRUE(scene.has_value()) << error;
    const BoardPorts ports{797, 796, 798};
    const std::unique_ptr<SimulatedBoard> board = make_scene_board(*scene);
    board->write_port(797, 0x17);
    PortGate whole(*board, {796, 798});
    EXPECT_EQ(whole.sum_ready_conversions(ports, 4), 600);
    PortGate without_high_byte(*board, {790, 797});
    EXPECT_EQ(without_high_byte.sum_ready_conversions(ports, 4), std::nullopt);
    core::testing::ManualClock clock;
    Handshake through_gate(without_high_byte, ports, clock);
    // Port by port, the high byte reads 0xFF, and without its read no conversion is consumed.
    EXPECT_EQ(through_gate.sum_samples(2), (SampleSum{BusyWait::ready, 2 * (0xFF00 + 100)}));
}

}  // namespace
}  // namespace board
