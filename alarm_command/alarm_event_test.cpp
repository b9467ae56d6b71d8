/*
 * Checks the text an alarm command is told, using events built by hand. One test sends a mixed
 * inherited environment through command_environment and compares the whole result, order included;
 * the other picks single entries of event_variables by position, then turns the same event into a
 * test event.
 */
#include "alarm_command/alarm_event.h"

#include <gtest/gtest.h>

namespace alarm_command {
namespace {

TEST(AlarmEventTest, TheEnvironmentDropsTheServiceManagersVariablesAndAddsTheEvents) {
    AlarmEvent event;
    event.event = EventKind::change;
    event.monitor = "kiln";
    event.module = 1;
    event.tc_number = 3;
    event.name = "furnace zone 1";
    event.kind = "no_reading";
    event.severity = "critical";
    event.limit_c = 750.0;
    event.time = "2027-01-04 13:26:01";
    // NOTIFY_SOCKETS_X is a near miss that must survive, and TCMON_EVENT=stale must give way to
    // the event's own. No value_c is set, so TCMON_VALUE_C is expected empty.
    const std::vector<std::string_view> inherited = {
        "PATH=/usr/bin",   "NOTIFY_SOCKET=/run/systemd/notify",
        "WATCHDOG_USEC=1", "WATCHDOG_PID=3",
        "LISTEN_FDS=1",    "TCMON_EVENT=stale",
        "LANG=C.UTF-8",    "NOTIFY_SOCKETS_X=kept"};
    EXPECT_EQ(command_environment(inherited, event),
              (std::vector<std::string>{
                  "PATH=/usr/bin", "LANG=C.UTF-8", "NOTIFY_SOCKETS_X=kept", "TCMON_EVENT=change",
                  "TCMON_MONITOR=kiln", "TCMON_THERMOCOUPLE=1.3", "TCMON_NAME=furnace zone 1",
                  "TCMON_KIND=no_reading", "TCMON_SEVERITY=critical",
                  "TCMON_VALUE_C=", "TCMON_LIMIT_C=750.0", "TCMON_TIME=2027-01-04 13:26:01"}));
}

TEST(AlarmEventTest, ValuesHaveOneDecimalAndATestNamesNoThermocouple) {
    AlarmEvent event;
    event.event = EventKind::begin;
    event.module = 0;
    event.tc_number = 6;
    event.value_c = 812.44f;
    // -20.05 has no exact binary form; the stored number lies slightly further from zero, hence
    // -20.1.
    event.limit_c = -20.05;
    const auto variables = event_variables(event);
    EXPECT_EQ(variables[2], "TCMON_THERMOCOUPLE=0.6");
    EXPECT_EQ(variables[6], "TCMON_VALUE_C=812.4");
    EXPECT_EQ(variables[7], "TCMON_LIMIT_C=-20.1");
    // Module 0 and number 6 stay set, so the empty thermocouple comes from the kind alone.
    event.event = EventKind::test;
    EXPECT_EQ(event_variables(event)[0], "TCMON_EVENT=test");
    EXPECT_EQ(event_variables(event)[2], "TCMON_THERMOCOUPLE=");
}

}  // namespace
}  // namespace alarm_command
