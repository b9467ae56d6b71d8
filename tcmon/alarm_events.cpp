// The alarm's transitions as events for the lab's alarm command.
#include "tcmon/alarm_events.h"

#include "record/local_time.h"

namespace tcmon {

std::string_view alarm_kind_name(record::LimitAlarm alarm) {
    switch (alarm) {
        case record::LimitAlarm::high:
            return "high";
        case record::LimitAlarm::low:
            return "low";
        case record::LimitAlarm::none:
            break;
    }
    return {};
}

alarm_command::AlarmEvent alarm_event_of(int module, int tc_number, record::LimitAlarm previous,
                                         const record::ThermocoupleReading& reading,
                                         const setup::ThermocoupleSetup& tc,
                                         std::string_view monitor, std::string time) {
    const record::LimitAlarm now = reading.alarm;
    alarm_command::AlarmEvent event;
    event.event = previous == record::LimitAlarm::none ? alarm_command::EventKind::begin
                  : now == record::LimitAlarm::none    ? alarm_command::EventKind::end
                                                       : alarm_command::EventKind::change;
    const record::LimitAlarm holding = now != record::LimitAlarm::none ? now : previous;
    event.monitor = monitor;
    event.module = module;
    event.tc_number = tc_number;
    event.name = tc.name;
    event.kind = alarm_kind_name(holding);
    event.severity = "warning";
    if (record::has_temperature(reading)) {
        event.value_c = reading.temperature_c;
    }
    event.limit_c = holding == record::LimitAlarm::high ? tc.high_c : tc.low_c;
    event.time = std::move(time);
    return event;
}

std::string log_time_text(std::int64_t unix_ms) {
    text::FixedText<40> text;
    record::append_iso8601(text, record::local_time_of(unix_ms));
    return std::string(text.view());
}

}  // namespace tcmon
