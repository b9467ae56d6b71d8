/*
 * Checks the texts of a pass's alarms for one long-named thermocouple, 1.3. A table pairs a
 * reading, its kind and its transition with the expected text of row 25 and the expected line.
 * Each case goes through note_alarm and then finish_alarms on a LimitAlarms of its own, so a count
 * or line left by one case cannot reach the next. An ended alarm leaves the row's text empty but
 * still has its line.
 */
#include "tcmon/limit_notice.h"

#include <gtest/gtest.h>

#include <string>

namespace tcmon {
namespace {

using record::LimitAlarm;
using record::ReadingStatus;

// module and tc_number are left out here, as note_alarm sets them from its own arguments.
setup::AlarmEvent event_of(setup::AlarmTransition transition, LimitAlarm kind,
                           LimitAlarm previous_kind) {
    setup::AlarmEvent event;
    event.transition = transition;
    event.kind = kind;
    event.previous_kind = previous_kind;
    return event;
}

// Each line as row 25 and standard error say it: the decimals that tell a value from its
// limit, and the longest line of all whole.
TEST(LimitNotice, EachTransitionIsSaidWithTheDecimalsThatTellValueFromLimit) {
    setup::ThermocoupleSetup tc;
    // As a float -273.15 lies a little nearer zero, about -273.14999, so one decimal gives -273.1
    // and not -273.2.
    tc.low_c = -273.15;
    tc.high_c = 1999.998;
    // The lead is 49 characters: with "1999.999 above 1999.998" the row's text has 72 of its 80,
    // and the line with " (was no reading)" has 89, more than a row and within its 128.
    tc.name = std::string(40, 'n');
    const std::string lead = "TC 1.3 " + tc.name + ": ";
    const struct {
        record::ThermocoupleReading reading;
        LimitAlarm kind;
        setup::AlarmEvent event;
        std::string first;
        std::string line;
    } cases[] = {
        {{ReadingStatus::ok, 1999.999f},
         LimitAlarm::high,
         event_of(setup::AlarmTransition::change, LimitAlarm::high, LimitAlarm::no_reading),
         lead + "1999.999 above 1999.998",
         lead + "1999.999 above 1999.998 (was no reading)"},
        // One decimal where it tells them apart, as the screen rounds (-273.15 is -273.1 there).
        {{ReadingStatus::ok, -273.2f},
         LimitAlarm::low,
         event_of(setup::AlarmTransition::begin, LimitAlarm::low, LimitAlarm::none),
         lead + "-273.2 below -273.1",
         lead + "-273.2 below -273.1"},
        {{ReadingStatus::failed, 0.0f},
         LimitAlarm::no_reading,
         event_of(setup::AlarmTransition::change, LimitAlarm::no_reading, LimitAlarm::low),
         lead + "no reading",
         lead + "no reading (was below -273.1)"},
        {{ReadingStatus::high, 0.0f},
         LimitAlarm::high,
         event_of(setup::AlarmTransition::change, LimitAlarm::high, LimitAlarm::no_reading),
         lead + "HIGH above 2000.0",
         lead + "HIGH above 2000.0 (was no reading)"},
        {{ReadingStatus::ok, 25.0f},
         LimitAlarm::none,
         event_of(setup::AlarmTransition::end, LimitAlarm::none, LimitAlarm::high),
         "",
         lead + "25.0 back within limits"},
    };
    for (const auto& c : cases) {
        LimitAlarms alarms;
        note_alarm(alarms, 1, 3, c.kind, c.event, c.reading, tc);
        finish_alarms(alarms);
        EXPECT_EQ(alarms.first.view(), c.first);
        ASSERT_EQ(alarms.change_count, 1);
        EXPECT_EQ(alarms.changes[0].view(), c.line);
        EXPECT_FALSE(alarms.first.overflowed() || alarms.changes[0].overflowed()) << c.line;
        EXPECT_EQ(alarms.events[0].module, 1);
        EXPECT_EQ(alarms.events[0].tc_number, 3);
        EXPECT_EQ(alarms.began, c.event.transition == setup::AlarmTransition::begin);
    }
}

}  // namespace
}  // namespace tcmon
