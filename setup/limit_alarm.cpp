// The alarm a thermocouple's limits give.
#include "setup/limit_alarm.h"

namespace setup {

using record::LimitAlarm;

// Judges one reading against a thermocouple's limits and turns a series of such judgements into
// alarm events. step_alarm asks beyond_limits first; a new alarm must outlast the delay, and one
// in force is held by held_kind until the temperature is inside by the deadband. The caller keeps
// the AlarmState between calls and passes it in again with the next reading, since both the wait
// and the alarm in force live there.
LimitAlarm beyond_limits(const record::ThermocoupleReading& reading, const ThermocoupleSetup& tc) {
    if (!tc.has_limits() || !tc.enabled) {
        return LimitAlarm::none;
    }
    switch (reading.status) {
        case record::ReadingStatus::disabled:
            return LimitAlarm::none;
        case record::ReadingStatus::high:
            return tc.high_c ? LimitAlarm::high : LimitAlarm::none;
        case record::ReadingStatus::low:
            return tc.low_c ? LimitAlarm::low : LimitAlarm::none;
        case record::ReadingStatus::failed:
            return LimitAlarm::no_reading;
        case record::ReadingStatus::ok:
            break;
    }
    if (!record::has_temperature(reading)) {
        return LimitAlarm::no_reading;
    }
    const double t = static_cast<double>(reading.temperature_c);
    if (tc.high_c && t > *tc.high_c) {
        return LimitAlarm::high;
    }
    if (tc.low_c && t < *tc.low_c) {
        return LimitAlarm::low;
    }
    return LimitAlarm::none;
}

std::optional<double> limit_of(LimitAlarm kind, const ThermocoupleSetup& tc) {
    switch (kind) {
        case LimitAlarm::high:
            return tc.high_c;
        case LimitAlarm::low:
            return tc.low_c;
        case LimitAlarm::no_reading:
        case LimitAlarm::none:
            break;
    }
    return std::nullopt;
}

namespace {

// The kind of an alarm in force after a reading that is not beyond the limits: it goes on while
// the temperature is still within the deadband of a limit (of the side it was on, or either
// side after no reading), and ends (none) once inside by the deadband.
LimitAlarm held_kind(LimitAlarm in_force, const record::ThermocoupleReading& reading,
                     const ThermocoupleSetup& tc) {
    if (!record::has_temperature(reading)) {
        return LimitAlarm::none;  // a marker on a side without a limit: inside
    }
    const double t = static_cast<double>(reading.temperature_c);
    // With a high limit of 100 and a deadband of 2, an alarm begins above 100, goes on while the
    // temperature is above 98 and ends at 98 or lower.
    const bool near_high = tc.high_c && t > *tc.high_c - tc.deadband_c;
    const bool near_low = tc.low_c && t < *tc.low_c + tc.deadband_c;
    // A low alarm does not turn into a high one merely by being near the high limit; that takes a
    // reading beyond it. After no reading either side can match, the high one first.
    if (near_high && in_force != LimitAlarm::low) {
        return LimitAlarm::high;
    }
    if (near_low && in_force != LimitAlarm::high) {
        return LimitAlarm::low;
    }
    return LimitAlarm::none;
}

}  // namespace

// Returns an event only when an alarm begins, changes kind or ends; nullopt means nothing to
// report, including while the delay still runs.
std::optional<AlarmEvent> step_alarm(AlarmState& state, const record::ThermocoupleReading& reading,
                                     const ThermocoupleSetup& tc, std::int64_t pass_unix_ms) {
    const LimitAlarm beyond = beyond_limits(reading, tc);
    AlarmEvent event;
    event.severity = tc.severity;
    event.pass_unix_ms = pass_unix_ms;
    if (record::has_temperature(reading)) {
        event.value_c = reading.temperature_c;
    }
    if (state.kind == LimitAlarm::none) {
        if (beyond == LimitAlarm::none) {
            // One reading inside the limits cancels the wait, so the next one beyond them starts
            // the delay afresh.
            state.beyond_since_unix_ms.reset();
            return std::nullopt;
        }
        if (!state.beyond_since_unix_ms) {
            state.beyond_since_unix_ms = pass_unix_ms;
        }
        const double waited_s =
            static_cast<double>(pass_unix_ms - *state.beyond_since_unix_ms) / 1000.0;
        // With a delay of 5 s and a first reading beyond at 1000 ms, a pass at 5000 has waited 4 s
        // and reports nothing; one at 6000 begins the alarm. A delay of 0 begins it in the first
        // pass.
        if (waited_s < tc.delay_s) {
            return std::nullopt;
        }
        state = {beyond, pass_unix_ms, std::nullopt};
        event.transition = AlarmTransition::begin;
        event.kind = beyond;
        event.limit_c = limit_of(beyond, tc);
        return event;
    }
    // Being beyond a limit goes before the deadband, and a change of kind does not wait for the
    // delay.
    const LimitAlarm now = beyond != LimitAlarm::none ? beyond : held_kind(state.kind, reading, tc);
    if (now == state.kind) {
        return std::nullopt;
    }
    event.previous_kind = state.kind;
    event.kind = now;
    if (now == LimitAlarm::none) {
        event.transition = AlarmTransition::end;
        // Taken from the old kind before the state is reset, so the event names the limit that was
        // left; an ended no_reading alarm has none.
        event.limit_c = limit_of(state.kind, tc);
        state = AlarmState{};
    } else {
        event.transition = AlarmTransition::change;
        event.limit_c = limit_of(now, tc);
        state.kind = now;
    }
    return event;
}

}  // namespace setup
