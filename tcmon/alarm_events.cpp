// The alarm's transitions as events for the lab's alarm command.
#include "tcmon/alarm_events.h"

#include "record/local_time.h"

namespace tcmon {

alarm_command::AlarmEvent alarm_event_of(const setup::AlarmEvent& transition,
                                         const setup::ThermocoupleSetup& tc,
                                         std::string_view monitor, std::string time) {
    alarm_command::AlarmEvent event;
    switch (transition.transition) {
        case setup::AlarmTransition::begin:
            event.event = alarm_command::EventKind::begin;
            break;
        case setup::AlarmTransition::change:
            event.event = alarm_command::EventKind::change;
            break;
        case setup::AlarmTransition::end:
            event.event = alarm_command::EventKind::end;
            break;
    }
    const record::LimitAlarm holding = transition.transition == setup::AlarmTransition::end
                                           ? transition.previous_kind
                                           : transition.kind;
    event.monitor = monitor;
    event.module = transition.module;
    event.tc_number = transition.tc_number;
    event.name = tc.name;
    event.kind = record::alarm_word(holding);
    event.severity = record::severity_word(transition.severity);
    event.value_c = transition.value_c;
    event.limit_c = transition.limit_c;
    event.time = std::move(time);
    return event;
}

std::string log_time_text(std::int64_t unix_ms) {
    text::FixedText<40> text;
    record::append_iso8601(text, record::local_time_of(unix_ms));
    return std::string(text.view());
}

}  // namespace tcmon
