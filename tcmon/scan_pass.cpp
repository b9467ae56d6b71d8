// One pass over the scanned modules: read every input, show every thermocouple temperature.
#include "tcmon/scan_pass.h"

#include <chrono>
#include <string_view>

#include "physics/installation.h"
#include "screen/item_end.h"
#include "setup/limit_alarm.h"
#include "tcmon/reference_conversion.h"
#include "tcmon/thermocouple.h"

namespace tcmon {

namespace {

// Four positions before the point, one after, then four blanks: ten characters.
constexpr std::string_view temperature_format = "####.#    ";

// In place of a temperature that cannot be had: as wide as the field, and no number.
constexpr std::string_view failed_field = "------    ";

// In place of an input the set-up says is not in use: nothing.
constexpr std::string_view disabled_field = "          ";
static_assert(disabled_field.size() == temperature_format.size());

// The cold-junction sensor gives 11.4 mV per kelvin above the zero reference; the table
// conversion counts 0 degrees Celsius as 273 kelvin, as the sensor is set up.
constexpr double kelvin_at_0_c = physics::cold_junction_sensor_zero_c_k;

// Whether thermocouple tc_number of module is set up as not in use.
bool is_disabled(const ScanState& state, int module, int tc_number) {
    return state.setups != nullptr && !(*state.setups)[module][tc_number - 1].enabled;
}

// Whether a reading of module failed, other than one of an input not in use.
bool any_failed(const ScanState& state, int module) {
    for (int input = 0; input < inputs_per_module; ++input) {
        const bool thermocouple = input != zero_reference_input && input != cold_junction_input;
        if (!state.readings[input] &&
            !(thermocouple && is_disabled(state, module, thermocouple_number(input)))) {
            return true;
        }
    }
    return false;
}

// The cold junction in degrees Celsius from its sensor's millivolts above the zero reference:
// with 0 C at 273 K for the tables, at 273.15 K for the reference functions.
double cold_junction_c_for(ConversionMode mode, const ConversionSettings& conversion,
                           double sensor_mv, int module) {
    const double cj_scale_mv_per_k = static_cast<double>(
        conversion.amplifiers[static_cast<std::size_t>(module)].cj_scale_mv_per_k);
    if (mode == ConversionMode::its90) {
        return reference_cold_junction_c(sensor_mv, cj_scale_mv_per_k);
    }
    return static_cast<double>(static_cast<float>(sensor_mv / cj_scale_mv_per_k - kelvin_at_0_c));
}

// The converted temperature as the lab's correction makes it, if it sets one.
float corrected(float temperature_c, const setup::ThermocoupleSetup* tc) {
    return tc != nullptr && tc->has_correction() ? setup::corrected_c(temperature_c, *tc)
                                                 : temperature_c;
}

// The module's cold junction in degrees Celsius, as each conversion counts it.
struct ColdJunction {
    double table_c;      // by the tables' rule, single precision as they hold it
    double reference_c;  // for the reference functions
};

// Converts one thermocouple, corrects it, and writes its field; gives what the record keeps of
// it.
record::ThermocoupleReading show_thermocouple(screen::ScreenWriter& screen, ConversionMode mode,
                                              physics::ThermocoupleType type, float tc_signal,
                                              const ColdJunction& cold_junction,
                                              const setup::ThermocoupleSetup* tc) {
    if (mode == ConversionMode::table) {
        const float temperature_c =
            corrected(convert_thermocouple(*thermocouple_table(type), tc_signal,
                                           static_cast<float>(cold_junction.table_c)),
                      tc);
        screen.write_formatted(temperature_format, temperature_c, screen::item_end::none);
        return {record::ReadingStatus::ok, temperature_c};
    }
    const ReferenceTemperature result =
        convert_reference(type, tc_signal, cold_junction.reference_c);
    switch (result.outcome) {
        case ReferenceOutcome::low:
            screen.write_text(low_field, screen::item_end::none);
            return {record::ReadingStatus::low, 0.0f};
        case ReferenceOutcome::high:
            screen.write_text(high_field, screen::item_end::none);
            return {record::ReadingStatus::high, 0.0f};
        case ReferenceOutcome::temperature:
            break;
    }
    const float temperature_c = corrected(result.temperature_c, tc);
    screen.write_formatted(temperature_format, temperature_c, screen::item_end::none);
    return {record::ReadingStatus::ok, temperature_c};
}

// Converts and writes the six temperatures of module from the readings of its inputs, and
// keeps them in the pass's record.
void show_module(screen::ScreenWriter& screen, ScanState& state, int module) {
    const auto& zero_mv = state.readings[zero_reference_input];
    const auto& cold_junction_mv = state.readings[cold_junction_input];
    const bool reference_ok = zero_mv && cold_junction_mv;
    record::ModuleReadings& recorded = state.pass.modules[module];
    ColdJunction cold_junction{0.0, 0.0};
    if (reference_ok) {
        const double sensor_mv =
            static_cast<double>(*cold_junction_mv) - static_cast<double>(*zero_mv);
        cold_junction = {
            cold_junction_c_for(ConversionMode::table, state.conversion, sensor_mv, module),
            cold_junction_c_for(ConversionMode::its90, state.conversion, sensor_mv, module)};
    }
    // The record keeps the cold junction as the monitor's conversion counts it.
    recorded.cold_junction_ok = reference_ok;
    recorded.cold_junction_c = static_cast<float>(state.conversion.mode == ConversionMode::its90
                                                      ? cold_junction.reference_c
                                                      : cold_junction.table_c);
    for (int input = 1; input < inputs_per_module; ++input) {
        if (input == cold_junction_input) {
            continue;
        }
        const int tc_number = thermocouple_number(input);
        record::ThermocoupleReading& reading = recorded.thermocouples[tc_number - 1];
        const setup::ThermocoupleSetup* tc =
            state.setups != nullptr ? &(*state.setups)[module][tc_number - 1] : nullptr;
        screen.set_cursor(temperature_row(input), temperature_column(module));
        const auto& input_mv = state.readings[input];
        if (tc != nullptr && !tc->enabled) {
            screen.write_text(disabled_field, screen::item_end::none);
            reading = {record::ReadingStatus::disabled, 0.0f};
            continue;  // no alarm
        }
        if (!reference_ok || !input_mv) {
            screen.write_text(failed_field, screen::item_end::none);
            reading = {record::ReadingStatus::failed, 0.0f};
        } else {
            const float tc_signal = static_cast<float>(
                (static_cast<double>(*input_mv) - static_cast<double>(*zero_mv)) *
                static_cast<double>(
                    state.conversion.amplifiers[static_cast<std::size_t>(module)].amplifier_gain));
            reading = show_thermocouple(screen, state.conversion.of_thermocouple(module, tc_number),
                                        state.conversion.types.of_thermocouple(module, tc_number),
                                        tc_signal, cold_junction, tc);
        }
    }
}

// Takes every thermocouple's reading of the pass that ended at pass_unix_ms into its alarm, in
// the table's order, and keeps each alarm's kind in the pass's record.
void take_alarms(ScanState& state, std::int64_t pass_unix_ms) {
    for (int module = 0; module < state.module_count; ++module) {
        for (int tc_number = 1; tc_number <= setup::thermocouples_per_module; ++tc_number) {
            const setup::ThermocoupleSetup& tc = (*state.setups)[module][tc_number - 1];
            setup::AlarmState& alarm = state.alarm_states[module][tc_number - 1];
            record::ThermocoupleReading& reading =
                state.pass.modules[module].thermocouples[tc_number - 1];
            const std::optional<setup::AlarmEvent> event =
                setup::step_alarm(alarm, reading, tc, pass_unix_ms);
            reading.alarm = alarm.kind;
            reading.alarm_since_unix_ms = alarm.since_unix_ms;
            note_alarm(state.alarms, module, tc_number, alarm.kind, event, reading, tc);
            if (event && state.alarm_events != nullptr) {
                state.alarm_events->alarm_changed(
                    state.alarms.events[static_cast<std::size_t>(state.alarms.change_count - 1)],
                    tc);
            }
        }
    }
}

}  // namespace

std::int64_t unix_time_now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

[[gnu::hot]] void scan_pass(MeasurementContext& context, screen::ScreenWriter& screen,
                            ScanState& state) {
    // Channel 0 first, although the first reading selects it again.
    context.handshake.select_channel(0);
    state.alarms.clear();
    bool reading_failed = false;
    state.pass.module_count = state.module_count;
    for (int module = 0; module < state.module_count; ++module) {
        for (int input = 0; input < inputs_per_module; ++input) {
            state.readings[input] = measure_channel(context, module, input);
        }
        reading_failed = reading_failed || any_failed(state, module);
        show_module(screen, state, module);
    }
    state.every_reading_answered = !reading_failed;
    state.pass.end_unix_ms = state.unix_time_ms();
    if (state.setups != nullptr) {
        take_alarms(state, state.pass.end_unix_ms);
    }
    record::RecordStatus record_status;
    if (state.record != nullptr) {
        state.record->take_pass(state.pass);
        record_status = state.record->status();
    }
    finish_alarms(state.alarms);
    state.notice.update(
        screen, !reading_failed, context.handshake.ports().base_port, record_status,
        {context.handshake.board_notice(!reading_failed), context.handshake.board_answers_again()},
        state.setups != nullptr ? &state.alarms : nullptr, state.command_notice.view());
}

}  // namespace tcmon
