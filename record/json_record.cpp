// A pass as one line of JSON.
#include "record/json_record.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "record/local_time.h"
#include "text/short_text.h"

namespace record {

namespace {

// The value as the log writes it (two decimals), so both say the same number.
nlohmann::ordered_json degrees(float value_c) {
    // Goes through the log's text and back: 23.456 becomes "23.46" and then the number 23.46, and
    // -0.001 becomes 0 without a sign. Passing the float on directly would print its extra binary
    // digits.
    text::FixedText<64> text;
    text.append_fixed(value_c, 2);
    // strtod needs a terminated string, which a view does not promise, hence the copy.
    return std::strtod(std::string(text.view()).c_str(), nullptr);
}

const char* status_word(ReadingStatus status) {
    // There is no default case, so a compiler can warn when a new status has no word here. The
    // return after the switch serves a value outside the enumeration.
    switch (status) {
        case ReadingStatus::ok:
            return "ok";
        case ReadingStatus::failed:
            return "failed";
        case ReadingStatus::low:
            return "below_range";
        case ReadingStatus::high:
            return "above_range";
        case ReadingStatus::disabled:
            return "disabled";
    }
    return "failed";
}

// null while no alarm is in force, else its kind: "low", "high" or "no_reading".
nlohmann::ordered_json alarm_json(LimitAlarm alarm) {
    if (alarm == LimitAlarm::none) {
        return nullptr;
    }
    return std::string(alarm_word(alarm));
}

}  // namespace

void format_json_line(const PassRecord& pass, const RecordLabels& labels, std::string& line) {
    text::FixedText<64> time;
    append_iso8601(time, local_time_of(pass.end_unix_ms));
    // Made an array from the start: with a module_count of 0 it is written as [], where a default
    // json value would be null.
    nlohmann::ordered_json modules = nlohmann::ordered_json::array();
    for (int module = 0; module < pass.module_count; ++module) {
        const ModuleReadings& readings = pass.modules[module];
        nlohmann::ordered_json thermocouples = nlohmann::ordered_json::array();
        for (int tc = 1; tc <= thermocouples_per_module; ++tc) {
            const ThermocoupleReading& reading = readings.thermocouples[tc - 1];
            ReadingStatus status = reading.status;
            // The status is corrected in a local copy before it is used, so "value" and "status"
            // agree: a reading marked ok that holds NaN goes out as null and "failed".
            if (status == ReadingStatus::ok && !has_temperature(reading)) {
                status = ReadingStatus::failed;  // no number to give
            }
            const std::string_view name = labels.names[module][tc - 1];
            if (status == ReadingStatus::disabled) {
                // An input not in use has no value at all.
                thermocouples.push_back({
                    {"number", tc},
                    {"name", name.empty() ? nlohmann::ordered_json(nullptr)
                                          : nlohmann::ordered_json(std::string(name))},
                    {"type", std::string(1, physics::type_letter(labels.types[module][tc - 1]))},
                    {"status", status_word(status)},
                    {"alarm", nullptr},
                });
                // Skips the general entry below, so the input appears once, without a "value" key
                // and with a null alarm whatever the reading's alarm says.
                continue;
            }
            // The alarm does not depend on the status: a reading above range has a null value and
            // can still carry "high".
            thermocouples.push_back({
                {"number", tc},
                {"name", name.empty() ? nlohmann::ordered_json(nullptr)
                                      : nlohmann::ordered_json(std::string(name))},
                {"type", std::string(1, physics::type_letter(labels.types[module][tc - 1]))},
                {"value", status == ReadingStatus::ok ? degrees(reading.temperature_c)
                                                      : nlohmann::ordered_json(nullptr)},
                {"status", status_word(status)},
                {"alarm", alarm_json(reading.alarm)},
            });
        }
        // The flag alone is not enough: a cold junction that is NaN or infinite is given as null
        // too.
        const bool cold_junction =
            readings.cold_junction_ok && std::isfinite(readings.cold_junction_c);
        modules.push_back({
            {"module", module},
            {"cold_junction_c",
             cold_junction ? degrees(readings.cold_junction_c) : nlohmann::ordered_json(nullptr)},
            {"thermocouples", std::move(thermocouples)},
        });
    }
    const nlohmann::ordered_json object = {
        {"time", std::string(time.view())},
        {"pass", pass.passes_total},
        {"modules", std::move(modules)},
    };
    // Without an indent dump writes no line breaks and escapes those inside names, so the one
    // added next is the only one in the line. It throws on text that is not valid UTF-8, so names
    // must be UTF-8.
    line = object.dump();
    line.push_back('\n');
}

}  // namespace record
