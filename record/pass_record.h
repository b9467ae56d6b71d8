// What the record keeps of one monitor pass: when it ended and every module's readings.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "physics/its90.h"
#include "physics/module_layout.h"

namespace record {

using physics::largest_module_count;
using physics::thermocouples_per_module;

// How a thermocouple's reading came out: a temperature, a failed reading of the board, a
// temperature beyond the conversion's range at either end, or an input the set-up says is not
// in use (read all the same, so that the pass keeps its timing, but neither shown nor kept).
enum class ReadingStatus : std::uint8_t { ok, failed, low, high, disabled };

// The kind of a thermocouple's alarm from the limits of the lab's set-up: beyond low_c or
// high_c (a range marker on a side with a limit counts as beyond it), or no reading at all.
enum class LimitAlarm : std::uint8_t { none, low, high, no_reading };

// How urgent the set-up calls a thermocouple's alarm, for the alerts to route on.
enum class AlarmSeverity : std::uint8_t { warning, critical };

struct ThermocoupleReading {
    ReadingStatus status = ReadingStatus::failed;
    float temperature_c = 0.0f;  // meaningful only when status is ok
    LimitAlarm alarm = LimitAlarm::none;
    std::int64_t alarm_since_unix_ms = 0;  // the pass its alarm began in; meaningful only in one
};

struct ModuleReadings {
    bool cold_junction_ok = false;
    float cold_junction_c = 0.0f;  // meaningful only when cold_junction_ok
    // By thermocouple number 1 to 6 as the screen's rows count them, at index number - 1.
    std::array<ThermocoupleReading, thermocouples_per_module> thermocouples{};
};

// One pass, fixed in size so a queue of them needs no allocation. Plain data, copied whole.
// Invariant: module_count is from 1 to largest_module_count, and modules 0 to module_count - 1
// were read; the entries above them mean nothing.
struct PassRecord {
    std::int64_t end_unix_ms = 0;    // the end of the pass, milliseconds since 1970 UTC
    std::uint64_t passes_total = 0;  // passes completed, this one included
    int module_count = physics::default_module_count;
    std::array<ModuleReadings, largest_module_count> modules{};
};

// What stays the same for the whole run and labels the samples of the metrics. The texts live
// for the whole run.
struct RecordLabels {
    // Which monitor the samples come from, on every sample: letters, digits, '_', '-' and '.'
    // only, so it needs no escaping.
    std::string_view monitor = "tcmon";
    std::array<std::array<physics::ThermocoupleType, thermocouples_per_module>,
               largest_module_count>
        types{};                            // value-initialised: type K everywhere
    std::string_view conversion = "table";  // the monitor's
    // Each thermocouple's own conversion, by module and thermocouple number - 1 (one without a
    // segment table is always converted by the reference functions); empty: the monitor's.
    std::array<std::array<std::string_view, thermocouples_per_module>, largest_module_count>
        conversions{};
    std::string_view version;  // the monitor's release, for its build series
    // Seconds from one pass's start to the next's; 0: passes back to back.
    std::int64_t interval_s = 0;
    // From the lab's set-up, by module and thermocouple number - 1: each one's name (printable
    // ASCII; empty: none) and limits (none: no alarm from that side).
    std::array<std::array<std::string_view, thermocouples_per_module>, largest_module_count>
        names{};
    std::array<std::array<std::optional<double>, thermocouples_per_module>, largest_module_count>
        low_c{};
    std::array<std::array<std::optional<double>, thermocouples_per_module>, largest_module_count>
        high_c{};
    std::array<std::array<AlarmSeverity, thermocouples_per_module>, largest_module_count>
        severities{};  // value-initialised: warning everywhere
};

// "high", "low", "no_reading"; empty for none.
constexpr std::string_view alarm_word(LimitAlarm alarm) {
    switch (alarm) {
        case LimitAlarm::low:
            return "low";
        case LimitAlarm::high:
            return "high";
        case LimitAlarm::no_reading:
            return "no_reading";
        case LimitAlarm::none:
            break;
    }
    return {};
}

// "warning" or "critical".
constexpr std::string_view severity_word(AlarmSeverity severity) {
    return severity == AlarmSeverity::critical ? "critical" : "warning";
}

// A reading that gives a number to record: ok, and a finite temperature.
inline bool has_temperature(const ThermocoupleReading& reading) {
    return reading.status == ReadingStatus::ok && std::isfinite(reading.temperature_c);
}

}  // namespace record
