#include "tcmon/alarm_events.h"

#include <gtest/gtest.h>

namespace tcmon {
namespace {

using record::LimitAlarm;

setup::AlarmEvent transition_of(setup::AlarmTransition transition, LimitAlarm kind,
                                LimitAlarm previous_kind, std::optional<float> value_c,
                                std::optional<double> limit_c) {
    setup::AlarmEvent event;
    event.transition = transition;
    event.module = 1;
    event.tc_number = 3;
    event.kind = kind;
    event.previous_kind = previous_kind;
    event.severity = record::AlarmSeverity::critical;
    event.value_c = value_c;
    event.limit_c = limit_c;
    event.pass_unix_ms = 1798034645123;
    return event;
}

TEST(AlarmEvents, EachTransitionIsItsEventWithTheKindAndLimitThatHold) {
    setup::ThermocoupleSetup tc;
    tc.name = "furnace zone 1";
    tc.low_c = 20.0;
    tc.high_c = 750.0;
    using setup::AlarmTransition;
    const struct {
        setup::AlarmEvent transition;
        alarm_command::EventKind event;
        const char* kind;
    } cases[] = {
        {transition_of(AlarmTransition::begin, LimitAlarm::high, LimitAlarm::none, 812.4f, 750.0),
         alarm_command::EventKind::begin, "high"},
        {transition_of(AlarmTransition::change, LimitAlarm::low, LimitAlarm::high, 10.0f, 20.0),
         alarm_command::EventKind::change, "low"},
        // A failed reading during an alarm: no value, no limit.
        {transition_of(AlarmTransition::change, LimitAlarm::no_reading, LimitAlarm::high,
                       std::nullopt, std::nullopt),
         alarm_command::EventKind::change, "no_reading"},
        // An end is of the kind that ended, with its limit.
        {transition_of(AlarmTransition::end, LimitAlarm::none, LimitAlarm::high, 748.0f, 750.0),
         alarm_command::EventKind::end, "high"},
    };
    for (const auto& c : cases) {
        const alarm_command::AlarmEvent event =
            alarm_event_of(c.transition, tc, "kiln", "2027-01-04T13:26:01.000Z");
        EXPECT_EQ(event.event, c.event);
        EXPECT_EQ(event.kind, c.kind);
        EXPECT_EQ(event.value_c, c.transition.value_c);
        EXPECT_EQ(event.limit_c, c.transition.limit_c);
        EXPECT_EQ(event.severity, "critical");
        EXPECT_EQ(event.monitor, "kiln");
        EXPECT_EQ(event.name, "furnace zone 1");
        EXPECT_EQ(alarm_command::thermocouple_text(event), "1.3");
        EXPECT_EQ(event.time, "2027-01-04T13:26:01.000Z");
    }
}

}  // namespace
}  // namespace tcmon
