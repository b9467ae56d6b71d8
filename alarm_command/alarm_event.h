// One event of a thermocouple's alarm as the lab's command is told it: plain values, so that
// whatever rule decides the alarm hands them over as they are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace alarm_command {

// begin, a change of kind within one alarm, end; test for --test-alarm.
enum class EventKind : std::uint8_t { begin, change, end, test };

std::string_view event_name(EventKind kind);

// Invariants: module 0 or 1 and tc_number 1 to 6 for every event but test (which names no
// thermocouple: both 0); texts without a NUL byte.
struct AlarmEvent {
    EventKind event = EventKind::begin;
    std::string monitor;            // the metrics' monitor name; empty when the run has none
    int module = 0;                 // 0 or 1
    int tc_number = 0;              // 1 to 6
    std::string name;               // the thermocouple's name; empty when none
    std::string kind;               // "high", "low", "no_reading"
    std::string severity;           // "warning", "critical"
    std::optional<float> value_c;   // none: the reading had no temperature
    std::optional<double> limit_c;  // the limit crossed; none for a test or no reading
    std::string time;               // the log's time format, as the pass was stamped
};

// "1.3", or "" for a test event.
std::string thermocouple_text(const AlarmEvent& event);

// The TCMON_* variables of the event, "TCMON_EVENT=begin" and so on, in a fixed order:
// TCMON_EVENT, TCMON_MONITOR, TCMON_THERMOCOUPLE, TCMON_NAME, TCMON_KIND, TCMON_SEVERITY,
// TCMON_VALUE_C (one decimal, empty without a temperature), TCMON_LIMIT_C (one decimal, empty
// without a limit), TCMON_TIME.
std::vector<std::string> event_variables(const AlarmEvent& event);

// The environment a command is given: inherited without what belongs to the monitor's own
// service manager (NOTIFY_SOCKET, WATCHDOG_*, LISTEN_*) or an older TCMON_* variable, then
// the event's variables.
std::vector<std::string> command_environment(const std::vector<std::string_view>& inherited,
                                             const AlarmEvent& event);

}  // namespace alarm_command
