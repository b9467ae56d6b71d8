// The demo scene: type K voltages, and signals that decode to plausible readings.
#include "board/demo_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "board/handshake.h"

namespace board {
namespace {

constexpr BoardPorts ports_797{797, 796, 798};
constexpr double millivolts_per_count = 0.152588;

class SetClock final : public DemoClock {
  public:
    double elapsed_s() override { return now_s; }
    double now_s = 0.0;
};

TEST(TypeKEmf, ReferenceTableValues) {
    struct Case {
        double temperature_c;
        double emf_mv;
    };
    const Case cases[] = {{-100.0, -3.554}, {-20.0, -0.778}, {0.0, 0.0},
                          {25.0, 1.000},    {100.0, 4.096},  {200.0, 8.138},
                          {500.0, 20.644},  {800.0, 33.275}, {1000.0, 41.276}};
    for (const auto& c : cases) {
        EXPECT_NEAR(type_k_emf_mv(c.temperature_c), c.emf_mv, 0.0015) << c.temperature_c;
    }
}

class DemoBoardTest : public ::testing::Test {
  protected:
    // The average of 100 conversions after selecting, as a program takes it.
    double average_counts(std::uint8_t channel_code) {
        select_channel(*board_, ports_797, channel_code);
        discard_read(*board_, ports_797);
        const auto sum = sum_samples(*board_, ports_797, 100);
        EXPECT_TRUE(sum.has_value());
        return sum.value_or(0) / 100.0;
    }

    double volts(std::uint8_t channel_code) {
        return (average_counts(channel_code) - 32768.0) * millivolts_per_count / 1000.0;
    }

    SetClock clock_;
    std::unique_ptr<SimulatedBoard> board_ = make_demo_board(clock_);
};

TEST_F(DemoBoardTest, ThermometerModulesDecodeToPlausibleTemperatures) {
    for (double time_s : {0.0, 77.0, 1000.0, 86000.0}) {
        clock_.now_s = time_s;
        for (std::uint8_t module : {0, 1}) {
            const std::uint8_t code = static_cast<std::uint8_t>(module * 16);
            const double zero_counts = average_counts(code);
            EXPECT_NEAR(zero_counts, 32768.0, 1.0) << time_s;
            // The cold-junction sensor: 11.4 mV per kelvin above the zero reference.
            const double cold_junction_c =
                (average_counts(code + 3) - zero_counts) * millivolts_per_count / 11.4 - 273.0;
            EXPECT_GE(cold_junction_c, 21.5) << time_s;
            EXPECT_LE(cold_junction_c, 25.5) << time_s;
            // Near 0 C type K gives about 4.07 hundredths of a millivolt per kelvin.
            const auto near_zero_c = [&](std::uint8_t input) {
                const double signal =
                    (average_counts(code + input) - zero_counts) * millivolts_per_count * 0.8;
                return (cold_junction_c * 4.07 + signal) / 4.07;
            };
            const double room_or_fridge_c = near_zero_c(4);
            EXPECT_GT(room_or_fridge_c, 1.0) << time_s;
            EXPECT_LT(room_or_fridge_c, 25.0) << time_s;
            EXPECT_LT(near_zero_c(module == 0 ? 5 : 7), -10.0) << time_s;  // a freezer
            // The furnace or kiln on input 1 is hot: far above the zero reference.
            EXPECT_GT(average_counts(code + 1) - zero_counts, 15000.0) << time_s;
        }
    }
}

TEST_F(DemoBoardTest, ViewerChannelsShowZeroSineAndRamp) {
    clock_.now_s = 5.0;  // sine at its top, ramp a sixth of the way up
    EXPECT_NEAR(volts(0x00), 0.0, 0.001);
    EXPECT_NEAR(volts(0x10), 0.0, 0.001);
    EXPECT_NEAR(volts(0x20), 3.0, 0.01);
    EXPECT_NEAR(volts(0x30), -3.0, 0.01);
    clock_.now_s = 15.0;
    EXPECT_NEAR(volts(0x20), -3.0, 0.01);
    EXPECT_NEAR(volts(0x30), 0.0, 0.01);
}

TEST_F(DemoBoardTest, ConversionsCarryALittleNoise) {
    select_channel(*board_, ports_797, 0x00);
    discard_read(*board_, ports_797);
    std::vector<std::uint16_t> samples;
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(wait_until_ready(*board_, ports_797));
        samples.push_back(read_sample(*board_, ports_797));
    }
    const auto [lowest, highest] = std::minmax_element(samples.begin(), samples.end());
    EXPECT_LT(*lowest, *highest);
    EXPECT_GE(*lowest, 32766);
    EXPECT_LE(*highest, 32770);
}

TEST_F(DemoBoardTest, DigitalInputTogglesNowAndThen) {
    int changes = 0;
    bool last_on = digital_input_on(*board_, ports_797);
    for (int tenth = 0; tenth < 600; ++tenth) {
        clock_.now_s = tenth / 10.0;
        select_channel(*board_, ports_797, 0x00);
        const bool on = digital_input_on(*board_, ports_797);
        changes += on != last_on ? 1 : 0;
        last_on = on;
    }
    EXPECT_GE(changes, 4);  // a minute of demo
    EXPECT_LE(changes, 30);
}

TEST_F(DemoBoardTest, SameClockSameSamples) {
    SetClock other_clock;
    auto other_board = make_demo_board(other_clock);
    for (double time_s : {3.0, 400.0}) {
        clock_.now_s = other_clock.now_s = time_s;
        for (std::uint8_t code : {0x01, 0x13, 0x20}) {
            select_channel(*board_, ports_797, code);
            select_channel(*other_board, ports_797, code);
            EXPECT_EQ(sum_samples(*board_, ports_797, 10),
                      sum_samples(*other_board, ports_797, 10));
        }
    }
}

}  // namespace
}  // namespace board
