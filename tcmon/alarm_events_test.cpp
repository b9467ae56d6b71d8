#include "tcmon/alarm_events.h"

#include <gtest/gtest.h>

namespace tcmon {
namespace {

using record::LimitAlarm;

TEST(AlarmEvents, EachTransitionIsItsEventWithTheKindAndLimitThatHold) {
    setup::ThermocoupleSetup tc;
    tc.name = "furnace zone 1";
    tc.low_c = 20.0;
    tc.high_c = 750.0;
    const record::ThermocoupleReading hot{record::ReadingStatus::ok, 812.4f, LimitAlarm::high};
    const record::ThermocoupleReading cold{record::ReadingStatus::ok, 10.0f, LimitAlarm::low};
    const record::ThermocoupleReading back{record::ReadingStatus::ok, 748.0f, LimitAlarm::none};
    const record::ThermocoupleReading failed{record::ReadingStatus::failed, 0.0f, LimitAlarm::none};
    const struct {
        LimitAlarm previous;
        record::ThermocoupleReading reading;
        alarm_command::EventKind event;
        const char* kind;
        std::optional<float> value_c;
        std::optional<double> limit_c;
    } cases[] = {
        {LimitAlarm::none, hot, alarm_command::EventKind::begin, "high", 812.4f, 750.0},
        {LimitAlarm::none, cold, alarm_command::EventKind::begin, "low", 10.0f, 20.0},
        {LimitAlarm::high, cold, alarm_command::EventKind::change, "low", 10.0f, 20.0},
        {LimitAlarm::high, back, alarm_command::EventKind::end, "high", 748.0f, 750.0},
        // An end without a temperature has no value.
        {LimitAlarm::low, failed, alarm_command::EventKind::end, "low", std::nullopt, 20.0},
    };
    for (const auto& c : cases) {
        const alarm_command::AlarmEvent event =
            alarm_event_of(1, 3, c.previous, c.reading, tc, "kiln", "2027-01-04T13:26:01.000Z");
        EXPECT_EQ(event.event, c.event);
        EXPECT_EQ(event.kind, c.kind);
        EXPECT_EQ(event.value_c, c.value_c);
        EXPECT_EQ(event.limit_c, c.limit_c);
        EXPECT_EQ(event.severity, "warning");
        EXPECT_EQ(event.monitor, "kiln");
        EXPECT_EQ(event.name, "furnace zone 1");
        EXPECT_EQ(alarm_command::thermocouple_text(event), "1.3");
        EXPECT_EQ(event.time, "2027-01-04T13:26:01.000Z");
    }
}

}  // namespace
}  // namespace tcmon
