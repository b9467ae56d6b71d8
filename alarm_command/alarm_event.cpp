// The alarm command's event and the environment that tells it.
#include "alarm_command/alarm_event.h"

#include <cmath>
#include <cstdio>

namespace alarm_command {

namespace {

// One decimal, as the screen and row 25 show temperatures.
std::string one_decimal(double value) {
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%.1f", value);
    return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// NOTIFY_SOCKET has to match the whole name, so NOTIFY_SOCKETS_X stays; the other three are
// prefixes. A variable without '=' is compared whole, because substr takes npos as up to the end.
bool is_dropped(std::string_view variable) {
    const std::string_view name = variable.substr(0, variable.find('='));
    return name == "NOTIFY_SOCKET" || name.starts_with("WATCHDOG_") ||
           name.starts_with("LISTEN_") || name.starts_with("TCMON_");
}

}  // namespace

std::string_view event_name(EventKind kind) {
    switch (kind) {
        case EventKind::begin:
            return "begin";
        case EventKind::change:
            return "change";
        case EventKind::end:
            return "end";
        case EventKind::test:
            return "test";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new kind is left out.
    return "test";
}

std::string thermocouple_text(const AlarmEvent& event) {
    // Both numbers are 0 in a test event, which would otherwise read as thermocouple "0.0".
    if (event.event == EventKind::test) {
        return {};
    }
    return std::to_string(event.module) + "." + std::to_string(event.tc_number);
}

std::vector<std::string> event_variables(const AlarmEvent& event) {
    std::string value;
    // A NaN or infinite reading is told like a missing one, as an empty value, so the command need
    // not parse "nan" or "inf".
    if (event.value_c && std::isfinite(*event.value_c)) {
        value = one_decimal(static_cast<double>(*event.value_c));
    }
    std::string limit;
    if (event.limit_c) {
        limit = one_decimal(*event.limit_c);
    }
    // An empty field still gets its entry, such as "TCMON_NAME=", so the command finds the same
    // nine names for every event.
    return {
        "TCMON_EVENT=" + std::string(event_name(event.event)),
        "TCMON_MONITOR=" + event.monitor,
        "TCMON_THERMOCOUPLE=" + thermocouple_text(event),
        "TCMON_NAME=" + event.name,
        "TCMON_KIND=" + event.kind,
        "TCMON_SEVERITY=" + event.severity,
        "TCMON_VALUE_C=" + value,
        "TCMON_LIMIT_C=" + limit,
        "TCMON_TIME=" + event.time,
    };
}

// Inherited TCMON_ variables go first of all, or a stale TCMON_EVENT would stand ahead of the new
// one and a lookup by name could find it.
std::vector<std::string> command_environment(const std::vector<std::string_view>& inherited,
                                             const AlarmEvent& event) {
    std::vector<std::string> environment;
    for (std::string_view variable : inherited) {
        if (!is_dropped(variable)) {
            environment.emplace_back(variable);
        }
    }
    for (std::string& variable : event_variables(event)) {
        environment.push_back(std::move(variable));
    }
    return environment;
}

}  // namespace alarm_command
