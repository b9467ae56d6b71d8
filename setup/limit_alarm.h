// What the set-up does to each temperature: the lab's linear correction, and the alarm its
// limits give.
#pragma once

#include <cstdint>
#include <optional>

#include "record/pass_record.h"
#include "setup/thermocouple_setup.h"

namespace setup {

// gain * t + offset_c, worked out in double from the converted temperature and held as float.
inline float corrected_c(float temperature_c, const ThermocoupleSetup& tc) {
    return static_cast<float>(tc.gain * static_cast<double>(temperature_c) + tc.offset_c);
}

// Where one reading lies against a thermocouple's limits, with no regard to an alarm in force:
// below low_c or above high_c (a below-range marker counts below low_c where that is set, an
// above-range marker above high_c), no_reading for a failed reading, else none (inside, or a
// marker on a side without a limit). Always none for a thermocouple without limits.
record::LimitAlarm beyond_limits(const record::ThermocoupleReading& reading,
                                 const ThermocoupleSetup& tc);

// One thermocouple's alarm from pass to pass, apart from its settings, so that a new set-up
// with the same limits can carry it on.
// Invariants: kind is none or the kind of the alarm in force, which began at since_unix_ms;
// beyond_since_unix_ms is set only while no alarm is in force and the readings have lain beyond
// the limits since that pass, waiting out delay_s.
struct AlarmState {
    record::LimitAlarm kind = record::LimitAlarm::none;
    std::int64_t since_unix_ms = 0;
    std::optional<std::int64_t> beyond_since_unix_ms;
    bool operator==(const AlarmState&) const = default;
};

enum class AlarmTransition : std::uint8_t { begin, change, end };

// What happened to one thermocouple's alarm in one pass, for whoever tells a person: plain
// data. kind is the kind now (none at the end), previous_kind the kind before (none at the
// begin); value_c is the reading's temperature where it gave one; limit_c is the limit that
// kind (at the end: previous_kind) is beyond, none for no_reading.
struct AlarmEvent {
    AlarmTransition transition = AlarmTransition::begin;
    int module = 0;
    int tc_number = 1;
    record::LimitAlarm kind = record::LimitAlarm::none;
    record::LimitAlarm previous_kind = record::LimitAlarm::none;
    record::AlarmSeverity severity = record::AlarmSeverity::warning;
    std::optional<float> value_c;
    std::optional<double> limit_c;
    std::int64_t pass_unix_ms = 0;
    bool operator==(const AlarmEvent&) const = default;
};

// The limit that an alarm of kind lies beyond: high_c for high, low_c for low, else none.
std::optional<double> limit_of(record::LimitAlarm kind, const ThermocoupleSetup& tc);

// Takes the reading of the pass that ended at pass_unix_ms into state. An alarm begins once
// the readings have lain beyond the limits (or given no reading) for delay_s by the passes'
// times, with the kind of the latest; a reading inside starts the wait again. An alarm in force
// changes its kind as the readings do, and ends only on a temperature inside the limits by
// deadband_c (a reading just inside goes on as the alarm of the limit it is near). Returns the
// transition, if one happened; module and tc_number are the caller's to fill.
std::optional<AlarmEvent> step_alarm(AlarmState& state, const record::ThermocoupleReading& reading,
                                     const ThermocoupleSetup& tc, std::int64_t pass_unix_ms);

}  // namespace setup
