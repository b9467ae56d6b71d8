// The demo scene's signals: thermocouples, cold junctions and test voltages.
#include "board/demo_signals.h"

#include <array>
#include <chrono>
#include <cmath>
#include <numbers>

#include "physics/installation.h"
#include "physics/its90.h"

namespace board {

namespace {

// A type K thermocouple's voltage between temperature_c and a junction at 0 C.
double type_k_emf_mv(double temperature_c) {
    return physics::its90_emf_mv(physics::ThermocoupleType::k, temperature_c).value;
}

// Noise of one conversion, in counts either side.
constexpr double noise_counts = 1.5;

// A level that drifts: mean + swing * sin(2 pi t / period_s + phase).
struct Drift {
    double mean = 0.0;
    double swing = 0.0;
    double period_s = 1.0;
    double phase = 0.0;

    double at(double time_s) const {
        return mean + swing * std::sin(2.0 * std::numbers::pi * time_s / period_s + phase);
    }
};

// Cold junctions of modules 0 and 1: a room at 22 to 25 C.
constexpr std::array<Drift, 2> cold_junctions = {{
    {23.2, 0.9, 900.0, 0.0},
    {23.8, 0.7, 1100.0, 1.0},
}};

// Thermocouples by module and input (inputs 0 and 3 are not thermocouples).
constexpr std::array<std::array<Drift, 8>, 2> thermocouples = {{
    {{
        {},
        {620.0, 150.0, 240.0, 0.0},  // furnace
        {185.0, 12.0, 90.0, 0.5},    // oven
        {},
        {21.5, 0.8, 600.0, 2.0},    // room
        {-18.5, 1.5, 180.0, 1.0},   // freezer
        {82.0, 4.0, 300.0, 0.3},    // boiler water
        {310.0, 35.0, 150.0, 2.5},  // exhaust
    }},
    {{
        {},
        {760.0, 25.0, 400.0, 0.7},  // kiln
        {260.0, 8.0, 120.0, 1.9},   // solder pot
        {},
        {4.0, 1.2, 200.0, 0.2},    // refrigerator
        {8.0, 3.0, 1200.0, 3.0},   // outdoors
        {55.0, 6.0, 250.0, 1.2},   // hot water tank
        {-38.0, 2.0, 300.0, 0.9},  // deep freezer
    }},
}};

// The test voltages of the ADC viewer's channels 2 and 3.
constexpr double sine_amplitude_v = 3.0;
constexpr double sine_period_s = 20.0;
constexpr double ramp_low_v = -4.5;
constexpr double ramp_high_v = 4.5;
constexpr double ramp_period_s = 30.0;

// The digital input goes on twice in every cycle: from 3 s to 9 s and from 12 s to 14 s.
constexpr double digital_input_cycle_s = 17.0;

double counts_for_millivolts(double millivolts) {
    return physics::zero_volt_count + millivolts / physics::converter_mv_per_count;
}

// splitmix64: small, fast and the same on every machine.
class NoiseGenerator {
  public:
    double next_counts() {
        // The sum of two uniform values, one from each half of a draw: a soft peak at 0, within
        // +-noise_counts.
        const std::uint64_t draw = next_draw();
        const double first = static_cast<double>(draw >> 32) * 0x1.0p-32;
        const double second = static_cast<double>(draw & 0xFFFF'FFFFu) * 0x1.0p-32;
        return (first + second - 1.0) * noise_counts;
    }

  private:
    std::uint64_t next_draw() {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    std::uint64_t state_ = 0x5EED;
};

double level_counts(std::uint8_t channel_code, double time_s) {
    const int module = channel_code >> 4;
    const int input = channel_code & 0x0F;
    if (module <= 1 && input <= 7) {
        const double cold_junction_c = demo_cold_junction_c(module, time_s);
        if (input == 3) {
            return counts_for_millivolts(
                (cold_junction_c + physics::cold_junction_sensor_zero_c_k) *
                physics::cold_junction_sensor_mv_per_k);
        }
        if (input != 0) {
            // The demo's temperatures stay well inside type K's range.
            const double signal_mv = type_k_emf_mv(demo_thermocouple_c(module, input, time_s)) -
                                     type_k_emf_mv(cold_junction_c);
            return counts_for_millivolts(signal_mv * 100.0 /
                                         physics::module_gain_hundredths_per_mv);
        }
    }
    if (channel_code == 0x20) {
        const double volts =
            sine_amplitude_v * std::sin(2.0 * std::numbers::pi * time_s / sine_period_s);
        return counts_for_millivolts(volts * 1000.0);
    }
    if (channel_code == 0x30) {
        const double phase = std::fmod(time_s, ramp_period_s) / ramp_period_s;
        const double volts = ramp_low_v + (ramp_high_v - ramp_low_v) * phase;
        return counts_for_millivolts(volts * 1000.0);
    }
    return zero_volt_sample;
}

DigitalInput digital_input_at(double time_s) {
    const double in_cycle_s = std::fmod(time_s, digital_input_cycle_s);
    const bool on =
        (in_cycle_s >= 3.0 && in_cycle_s < 9.0) || (in_cycle_s >= 12.0 && in_cycle_s < 14.0);
    return on ? DigitalInput::on : DigitalInput::off;
}

class DemoSignals final : public SimSignals {
  public:
    explicit DemoSignals(core::MonotonicClock& clock) : clock_(clock), start_(clock.now()) {}

    std::uint16_t select_channel(std::uint8_t channel_code) override {
        const double time_s = std::chrono::duration<double>(clock_.now() - start_).count();
        level_counts_ = level_counts(channel_code, time_s);
        digital_input_ = digital_input_at(time_s);
        return next_conversion();
    }

    std::uint16_t next_conversion() override {
        return converter_count(level_counts_ + noise_.next_counts());
    }

    // The same conversions in one loop: a reading's hundred are most of the demo's work.
    std::int32_t sum_next_conversions(int count) override {
        std::int32_t sum = 0;
        for (int conversion = 0; conversion < count; ++conversion) {
            sum += converter_count(level_counts_ + noise_.next_counts());
        }
        return sum;
    }

    DigitalInput digital_input() override { return digital_input_; }

  private:
    core::MonotonicClock& clock_;
    core::MonotonicClock::TimePoint start_;  // the demo's time 0
    NoiseGenerator noise_;
    double level_counts_ = zero_volt_sample;
    DigitalInput digital_input_ = DigitalInput::off;
};

}  // namespace

double demo_cold_junction_c(int module, double time_s) {
    return cold_junctions.at(static_cast<std::size_t>(module)).at(time_s);
}

double demo_thermocouple_c(int module, int input, double time_s) {
    return thermocouples.at(static_cast<std::size_t>(module))
        .at(static_cast<std::size_t>(input))
        .at(time_s);
}

std::unique_ptr<SimSignals> make_demo_signals(core::MonotonicClock& clock) {
    return std::make_unique<DemoSignals>(clock);
}

std::unique_ptr<SimulatedBoard> make_demo_board(core::MonotonicClock& clock) {
    return std::make_unique<SimulatedBoard>(default_base_port, BusyBehaviour{},
                                            make_demo_signals(clock));
}

}  // namespace board
