// The demo scene's signals: thermocouples, cold junctions and test voltages.
#include "board/demo_signals.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>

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
constexpr std::chrono::seconds ramp_period{30};

// The digital input goes on twice in every cycle: from 3 s to 9 s and from 12 s to 14 s.
constexpr std::chrono::seconds digital_input_cycle{17};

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

// The share of period that has passed at elapsed in the present round of it.
double share_of_period(core::MonotonicClock::Duration elapsed,
                       core::MonotonicClock::Duration period) {
    return static_cast<double>((elapsed % period).count()) / static_cast<double>(period.count());
}

// A drifting value tabled over its period, read between the two neighbours of a time: within a
// thousandth of a degree of the drift itself. A reading then takes no sine and no
// reference function, whose maths library touched a dozen cold pages at every reading of a
// monitor that sleeps between readings.
class PeriodicTable {
  public:
    using Duration = core::MonotonicClock::Duration;

    template <class ValueAt>
    PeriodicTable(double period_s, ValueAt value_at_s)
        : period_(std::chrono::round<Duration>(std::chrono::duration<double>(period_s))) {
        for (std::size_t point = 0; point < values_.size(); ++point) {
            values_[point] = value_at_s(period_s * static_cast<double>(point) / points_per_period);
        }
    }

    double at(Duration elapsed) const {
        const double position = share_of_period(elapsed, period_) * points_per_period;
        const auto point = std::min(static_cast<std::size_t>(position), values_.size() - 2);
        const double fraction = position - static_cast<double>(point);
        return values_[point] + (values_[point + 1] - values_[point]) * fraction;
    }

  private:
    static constexpr int points_per_period = 1024;

    Duration period_;
    std::array<double, points_per_period + 1> values_{};
};

// Every drifting value of the demo, tabled once for all demo boards.
struct DemoLevels {
    struct Module {
        PeriodicTable cold_junction_c;
        PeriodicTable cold_junction_emf_mv;
        std::array<std::optional<PeriodicTable>, 8> thermocouple_emf_mv;
    };

    static Module module_levels(int module) {
        const Drift& cold_junction = cold_junctions.at(static_cast<std::size_t>(module));
        Module levels{
            PeriodicTable(cold_junction.period_s, [&](double t) { return cold_junction.at(t); }),
            PeriodicTable(cold_junction.period_s,
                          [&](double t) { return type_k_emf_mv(cold_junction.at(t)); }),
            {}};
        for (int input = 0; input < 8; ++input) {
            if (input == 0 || input == 3) {
                continue;
            }
            const Drift& drift = thermocouples.at(static_cast<std::size_t>(module))
                                     .at(static_cast<std::size_t>(input));
            levels.thermocouple_emf_mv.at(static_cast<std::size_t>(input))
                .emplace(drift.period_s, [&](double t) { return type_k_emf_mv(drift.at(t)); });
        }
        return levels;
    }

    std::array<Module, 2> modules{module_levels(0), module_levels(1)};
    PeriodicTable sine_v{sine_period_s, [](double t) {
                             return sine_amplitude_v *
                                    std::sin(2.0 * std::numbers::pi * t / sine_period_s);
                         }};
};

const DemoLevels& demo_levels() {
    static const DemoLevels levels;
    return levels;
}

double level_counts(const DemoLevels& demo, std::uint8_t channel_code,
                    core::MonotonicClock::Duration elapsed) {
    const int module = channel_code >> 4;
    const int input = channel_code & 0x0F;
    if (module <= 1 && input <= 7) {
        const DemoLevels::Module& levels = demo.modules.at(static_cast<std::size_t>(module));
        if (input == 3) {
            return counts_for_millivolts(
                (levels.cold_junction_c.at(elapsed) + physics::cold_junction_sensor_zero_c_k) *
                physics::cold_junction_sensor_mv_per_k);
        }
        if (input != 0) {
            // The demo's temperatures stay well inside type K's range.
            const double signal_mv =
                levels.thermocouple_emf_mv.at(static_cast<std::size_t>(input))->at(elapsed) -
                levels.cold_junction_emf_mv.at(elapsed);
            return counts_for_millivolts(signal_mv * 100.0 /
                                         physics::module_gain_hundredths_per_mv);
        }
    }
    if (channel_code == 0x20) {
        return counts_for_millivolts(demo.sine_v.at(elapsed) * 1000.0);
    }
    if (channel_code == 0x30) {
        const double volts =
            ramp_low_v + (ramp_high_v - ramp_low_v) * share_of_period(elapsed, ramp_period);
        return counts_for_millivolts(volts * 1000.0);
    }
    return zero_volt_sample;
}

DigitalInput digital_input_at(core::MonotonicClock::Duration elapsed) {
    using std::chrono::seconds;
    const core::MonotonicClock::Duration in_cycle = elapsed % digital_input_cycle;
    const bool on = (in_cycle >= seconds(3) && in_cycle < seconds(9)) ||
                    (in_cycle >= seconds(12) && in_cycle < seconds(14));
    return on ? DigitalInput::on : DigitalInput::off;
}

class DemoSignals final : public SimSignals {
  public:
    explicit DemoSignals(core::MonotonicClock& clock) : clock_(clock), start_(clock.now()) {}

    [[gnu::hot]] std::uint16_t select_channel(std::uint8_t channel_code) override {
        // The clock only goes forward; a clock set back by a test counts as time 0.
        const core::MonotonicClock::Duration elapsed =
            std::max(clock_.now() - start_, core::MonotonicClock::Duration::zero());
        level_counts_ = level_counts(levels_, channel_code, elapsed);
        digital_input_ = digital_input_at(elapsed);
        return next_conversion();
    }

    [[gnu::hot]] std::uint16_t next_conversion() override {
        return converter_count(level_counts_ + noise_.next_counts());
    }

    // The same conversions in one loop: a reading's hundred are most of the demo's work.
    [[gnu::hot]] std::int32_t sum_next_conversions(int count) override {
        std::int32_t sum = 0;
        for (int conversion = 0; conversion < count; ++conversion) {
            sum += converter_count(level_counts_ + noise_.next_counts());
        }
        return sum;
    }

    [[gnu::hot]] DigitalInput digital_input() override { return digital_input_; }

  private:
    core::MonotonicClock& clock_;
    core::MonotonicClock::TimePoint start_;  // the demo's time 0
    // Made with the first demo board, not at its first reading.
    const DemoLevels& levels_ = demo_levels();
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
