// One pass over the scanned modules: read every input, show every thermocouple temperature.
#include "tcmon/scan_pass.h"

#include <string_view>

#include "console/item_end.h"
#include "physics/installation.h"
#include "tcmon/thermocouple.h"

namespace tcmon {

namespace {

// Four positions before the point, one after, then four blanks: ten characters.
constexpr std::string_view temperature_format = "####.#    ";

// In place of a temperature that cannot be had: as wide as the field, and no number.
constexpr std::string_view failed_field = "------    ";

// The cold-junction sensor gives 11.4 mV per kelvin above the zero reference; the monitor
// counts 0 degrees Celsius as 273 kelvin, as the sensor is set up.
constexpr double kelvin_at_0_c = physics::cold_junction_sensor_zero_c_k;

bool any_failed(const ScanState& state) {
    for (const auto& reading : state.readings) {
        if (!reading) {
            return true;
        }
    }
    return false;
}

// Converts and writes the six temperatures of module from the readings of its inputs.
void show_module(console::ScreenWriter& screen, const ScanState& state, int module) {
    const auto& zero_mv = state.readings[zero_reference_input];
    const auto& cold_junction_mv = state.readings[cold_junction_input];
    const bool reference_ok = zero_mv && cold_junction_mv;
    float cold_junction_c = 0.0f;
    if (reference_ok) {
        cold_junction_c = static_cast<float>(
            (static_cast<double>(*cold_junction_mv) - static_cast<double>(*zero_mv)) /
                static_cast<double>(cj_scale[module]) -
            kelvin_at_0_c);
    }
    for (int input = 1; input < inputs_per_module; ++input) {
        if (input == cold_junction_input) {
            continue;
        }
        screen.set_cursor(temperature_row(input), temperature_column(module));
        const auto& input_mv = state.readings[input];
        if (!reference_ok || !input_mv) {
            screen.write_text(failed_field, console::item_end::none);
            continue;
        }
        const float tc_signal =
            static_cast<float>((static_cast<double>(*input_mv) - static_cast<double>(*zero_mv)) *
                               static_cast<double>(module_gain[module]));
        const float temperature_c = convert_type_k(tc_signal, cold_junction_c);
        screen.write_formatted(temperature_format, temperature_c, console::item_end::none);
    }
}

}  // namespace

void scan_pass(MeasurementContext& context, console::ScreenWriter& screen, ScanState& state) {
    // Channel 0 first, although the first reading selects it again.
    context.handshake.select_channel(0);
    bool reading_failed = false;
    for (int module = 0; module <= last_module; ++module) {
        for (int input = 0; input < inputs_per_module; ++input) {
            state.readings[input] = measure_channel(context, module, input);
        }
        reading_failed = reading_failed || any_failed(state);
        show_module(screen, state, module);
    }
    state.notice.update(screen, !reading_failed, context.handshake.ports().base_port);
}

}  // namespace tcmon
