// The demo scene: signals that decode to plausible readings, drifting with the clock.
#include "board/demo_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include "board/handshake.h"
#include "core/testing/manual_clock.h"
#include "physics/installation.h"
#include "physics/its90.h"

namespace board {
namespace {

// In BoardPorts order: the base port, the status port one below it and the high byte port one
// above. 797 has to be the base port make_demo_board uses, or the handshake would talk to ports
// the board does not answer at.
constexpr BoardPorts ports_797{797, 796, 798};

// Moves a manual clock on to time_s after start (the clock only goes forward).
void set_demo_time(core::testing::ManualClock& clock, core::MonotonicClock::TimePoint start,
                   double time_s) {
    // The cast drops any part of time_s finer than the clock's tick, so the target is never later
    // than asked.
    const auto target = start + std::chrono::duration_cast<core::MonotonicClock::Duration>(
                                    std::chrono::duration<double>(time_s));
    // A fatal assertion leaves only this helper, not the test that called it. Times within one
    // test therefore have to be given in rising order.
    ASSERT_GE(target, clock.now());
    clock.advance(target - clock.now());
}

TEST(ConverterCount, RoundsAndHoldsAsTheLibraryDoes) {
    // Both sides of each decision: below 0, the two zeros, exact halves such as 2.5 (which goes to
    // 3), and the last half before the top, where 65534.49 gives 65534 and 65534.5 gives 65535.
    std::vector<double> levels = {-1e9,    -70000.0, -1.0,    -0.5,    -0.49,   -0.0,
                                  0.0,     0.49,     0.5,     1.5,     2.5,     32767.5,
                                  32768.5, 65534.49, 65534.5, 65535.0, 65535.5, 1e9};
    // The largest double below each half, where adding 0.5 first would round wrongly.
    for (double half : {0.5, 1.5, 32768.5, 65534.5}) {
        levels.push_back(std::nextafter(half, 0.0));
    }
    // The sweep starts below 0 and ends above 65535, so it crosses both clamps. A step of 0.37
    // varies the fraction from level to level.
    for (double level = -3.0; level < 65538.0; level += 0.37) {
        levels.push_back(level);
    }
    for (const double level : levels) {
        EXPECT_EQ(converter_count(level), std::clamp(std::round(level), 0.0, 65535.0)) << level;
    }
}

// Each test gets its own clock, board and handshake, so the demo starts at time 0 and the noise at
// its seed every time.
class DemoBoardTest : public ::testing::Test {
  protected:
    // The average of 100 conversions after selecting, as a program takes it.
    double average_counts(std::uint8_t channel_code) {
        // The selection fixes the channel's level for the samples that follow, so the average
        // smooths noise and not drift.
        handshake_.select_channel(channel_code);
        handshake_.discard_read();
        const SampleSum samples = handshake_.sum_samples(100);
        EXPECT_EQ(samples.wait, BusyWait::ready);
        return samples.sum / 100.0;
    }

    // Undoes the demo's own conversion: counts from the zero level, times millivolts per count,
    // over 1000.
    double volts(std::uint8_t channel_code) {
        return (average_counts(channel_code) - physics::zero_volt_count) *
               physics::converter_mv_per_count / 1000.0;
    }

    // Call this before selecting a channel: the demo looks at the clock only on selection, so a
    // later move leaves the level as it was.
    void at(double time_s) { set_demo_time(clock_, start_, time_s); }

    // The clock is declared first because the board's signals and the handshake keep references to
    // it; members are destroyed in reverse order, so it goes last.
    core::testing::ManualClock clock_;
    core::MonotonicClock::TimePoint start_ = clock_.now();
    std::unique_ptr<SimulatedBoard> board_ = make_demo_board(clock_);
    Handshake handshake_{*board_, ports_797, clock_};
};

TEST_F(DemoBoardTest, ThermometerModulesDecodeToPlausibleTemperatures) {
    for (double time_s : {0.0, 77.0, 1000.0, 86000.0}) {
        at(time_s);
        for (std::uint8_t module : std::initializer_list<std::uint8_t>{0, 1}) {
            // The module goes in the code's high four bits, the input in the low four: module 1 is
            // 0x10, and its cold junction 0x13.
            const std::uint8_t code = static_cast<std::uint8_t>(module * 16);
            const double zero_counts = average_counts(code);
            EXPECT_NEAR(zero_counts, physics::zero_volt_count, 1.0) << time_s;
            // The sensor's voltage is proportional to kelvins, so the offset to Celsius comes off
            // last.
            const double cold_junction_c = (average_counts(code + 3) - zero_counts) *
                                               physics::converter_mv_per_count /
                                               physics::cold_junction_sensor_mv_per_k -
                                           physics::cold_junction_sensor_zero_c_k;
            EXPECT_GE(cold_junction_c, 21.5) << time_s;
            EXPECT_LE(cold_junction_c, 25.5) << time_s;
            // Near 0 C type K gives about 4.07 hundredths of a millivolt per kelvin.
            const auto near_zero_c = [&](std::uint8_t input) {
                // Back through the module's gain to hundredths of a millivolt at the thermocouple,
                // relative to the cold junction.
                const double signal = (average_counts(code + input) - zero_counts) *
                                      physics::converter_mv_per_count *
                                      physics::module_gain_hundredths_per_mv;
                // A straight line in place of the type K function. With the cold junction at 23.2
                // C and a signal of -6.9 hundredths, it gives about 21.5 C. It is good only near 0
                // C, hence the wide limits below.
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

// The levels come from tables over each drift's period: at times between the tables' points,
// across every period, a channel's mean count is its drift's own, the thermocouples' through the
// type K reference function. The tables keep within 0.03 counts (a thousandth of a degree), the
// noise's mean over 10000 conversions within about 0.015.
TEST_F(DemoBoardTest, ChannelsGiveTheirDriftsLevels) {
    const auto counts_for_mv = [](double millivolts) {
        return physics::zero_volt_count + millivolts / physics::converter_mv_per_count;
    };
    const auto type_k_mv = [](double temperature_c) {
        return physics::its90_emf_mv(physics::ThermocoupleType::k, temperature_c).value;
    };
    // The last time is past two rounds of the longest drift, 1200 s.
    for (double time_s = 0.3; time_s < 2500.0; time_s += 61.37) {
        at(time_s);
        for (int module : {0, 1}) {
            const double cold_junction_c = demo_cold_junction_c(module, time_s);
            for (int input : {1, 2, 3, 4, 5, 6, 7}) {
                // Worked out from the drifts directly, without the tables, so that an error in a
                // table cannot cancel out.
                const double expected =
                    input == 3
                        ? counts_for_mv((cold_junction_c + physics::cold_junction_sensor_zero_c_k) *
                                        physics::cold_junction_sensor_mv_per_k)
                        : counts_for_mv((type_k_mv(demo_thermocouple_c(module, input, time_s)) -
                                         type_k_mv(cold_junction_c)) *
                                        100.0 / physics::module_gain_hundredths_per_mv);
                handshake_.select_channel(static_cast<std::uint8_t>(module * 16 + input));
                // At most 10000 * 65535 = 655350000, which fits the 32-bit sum.
                const SampleSum samples = handshake_.sum_samples(10000);
                const double mean = samples.sum / 10000.0;
                EXPECT_NEAR(mean, expected, 0.06)
                    << "module " << module << " input " << input << " at " << time_s << " s";
            }
        }
    }
}

TEST_F(DemoBoardTest, ViewerChannelsShowZeroSineAndRamp) {
    // 5 s is a quarter of the sine's 20 s, so 3 V; the ramp is at -4.5 + 9 * 5 / 30 = -3 V.
    at(5.0);  // sine at its top, ramp a sixth of the way up
    EXPECT_NEAR(volts(0x00), 0.0, 0.001);
    EXPECT_NEAR(volts(0x10), 0.0, 0.001);
    EXPECT_NEAR(volts(0x20), 3.0, 0.01);
    EXPECT_NEAR(volts(0x30), -3.0, 0.01);
    // Three quarters through the sine, its lowest point, and halfway up the ramp, 0 V.
    at(15.0);
    EXPECT_NEAR(volts(0x20), -3.0, 0.01);
    EXPECT_NEAR(volts(0x30), 0.0, 0.01);
}

TEST_F(DemoBoardTest, ConversionsCarryALittleNoise) {
    handshake_.select_channel(0x00);
    handshake_.discard_read();
    std::vector<std::uint16_t> samples;
    // Samples are read one by one because a sum would hide their spread.
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(handshake_.wait_until_ready(), BusyWait::ready);
        samples.push_back(handshake_.read_sample());
    }
    const auto [lowest, highest] = std::minmax_element(samples.begin(), samples.end());
    EXPECT_LT(*lowest, *highest);
    // Noise stays within 1.5 counts of 32768, which rounds to 32767 to 32769; the limits leave one
    // count more on either side.
    EXPECT_GE(*lowest, 32766);
    EXPECT_LE(*highest, 32770);
}

TEST_F(DemoBoardTest, DigitalInputTogglesNowAndThen) {
    int changes = 0;
    bool last_on = handshake_.digital_input_on();
    for (int tenth = 0; tenth < 600; ++tenth) {
        at(tenth / 10.0);
        // The demo works out its digital input on selection too, so without this line the input
        // would stay off for the whole loop.
        handshake_.select_channel(0x00);
        const bool on = handshake_.digital_input_on();
        changes += on != last_on ? 1 : 0;
        last_on = on;
    }
    // Each 17 s cycle has four changes, at 3, 9, 12 and 14 s. Up to 59.9 s that makes three full
    // cycles and the change at 54 s: 13.
    EXPECT_GE(changes, 4);  // a minute of demo
    EXPECT_LE(changes, 30);
}

TEST_F(DemoBoardTest, SameClockSameSamples) {
    core::testing::ManualClock other_clock;
    const auto other_start = other_clock.now();
    auto other_board = make_demo_board(other_clock);
    Handshake other_handshake(*other_board, ports_797, other_clock);
    for (double time_s : {3.0, 400.0}) {
        at(time_s);
        set_demo_time(other_clock, other_start, time_s);
        // A thermocouple, a cold junction and the sine, so that different kinds of level are
        // compared.
        for (std::uint8_t code : std::initializer_list<std::uint8_t>{0x01, 0x13, 0x20}) {
            handshake_.select_channel(code);
            other_handshake.select_channel(code);
            // Equal only while both boards have made the same conversions: the noise runs on
            // across selections, so one extra conversion on either side would shift its later
            // samples.
            EXPECT_EQ(handshake_.sum_samples(10), other_handshake.sum_samples(10));
        }
    }
}

}  // namespace
}  // namespace board
