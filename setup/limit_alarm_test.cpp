#include "setup/limit_alarm.h"

#include <gtest/gtest.h>

namespace setup {
namespace {

using record::LimitAlarm;
using record::ReadingStatus;

ThermocoupleSetup limits(std::optional<double> low_c, std::optional<double> high_c,
                         double deadband_c = 1.0) {
    ThermocoupleSetup tc;
    tc.low_c = low_c;
    tc.high_c = high_c;
    tc.deadband_c = deadband_c;
    return tc;
}

TEST(LimitAlarm, StartsBeyondALimitAndEndsOnlyBackInsideByTheDeadband) {
    const ThermocoupleSetup furnace = limits(std::nullopt, 750.0);
    const ThermocoupleSetup bath = limits(0.0, 80.0, 2.0);
    const ThermocoupleSetup exact = limits(std::nullopt, 750.0, 0.0);
    const struct {
        const ThermocoupleSetup& tc;
        LimitAlarm previous;
        record::ThermocoupleReading reading;
        LimitAlarm expected;
    } cases[] = {
        // At the limit is inside; just beyond it starts the alarm.
        {furnace, LimitAlarm::none, {ReadingStatus::ok, 750.0f}, LimitAlarm::none},
        {furnace, LimitAlarm::none, {ReadingStatus::ok, 750.1f}, LimitAlarm::high},
        // Inside, but not yet by the deadband: the alarm goes on; a new one does not start.
        {furnace, LimitAlarm::high, {ReadingStatus::ok, 749.5f}, LimitAlarm::high},
        {furnace, LimitAlarm::none, {ReadingStatus::ok, 749.5f}, LimitAlarm::none},
        {furnace, LimitAlarm::high, {ReadingStatus::ok, 749.0f}, LimitAlarm::none},
        {furnace, LimitAlarm::high, {ReadingStatus::ok, 748.9f}, LimitAlarm::none},
        {exact, LimitAlarm::high, {ReadingStatus::ok, 750.0f}, LimitAlarm::none},
        // The low limit mirrors it, with its own deadband.
        {bath, LimitAlarm::none, {ReadingStatus::ok, -0.1f}, LimitAlarm::low},
        {bath, LimitAlarm::low, {ReadingStatus::ok, 1.9f}, LimitAlarm::low},
        {bath, LimitAlarm::low, {ReadingStatus::ok, 2.0f}, LimitAlarm::none},
        {bath, LimitAlarm::none, {ReadingStatus::ok, 0.0f}, LimitAlarm::none},
        // From one side straight past the other.
        {bath, LimitAlarm::low, {ReadingStatus::ok, 95.0f}, LimitAlarm::high},
        {bath, LimitAlarm::high, {ReadingStatus::ok, -3.0f}, LimitAlarm::low},
        // A failed reading or a range marker is no alarm, whatever it held before.
        {furnace, LimitAlarm::high, {ReadingStatus::failed, 0.0f}, LimitAlarm::none},
        {furnace, LimitAlarm::high, {ReadingStatus::high, 0.0f}, LimitAlarm::none},
        {bath, LimitAlarm::low, {ReadingStatus::low, 0.0f}, LimitAlarm::none},
        // No limit, no alarm.
        {ThermocoupleSetup{}, LimitAlarm::none, {ReadingStatus::ok, 5000.0f}, LimitAlarm::none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(next_alarm(c.previous, c.reading, c.tc), c.expected)
            << c.reading.temperature_c << " after " << static_cast<int>(c.previous);
    }
}

TEST(LimitAlarm, TheCorrectionIsWorkedInDoubleAndHeldAsFloat) {
    ThermocoupleSetup tc;
    tc.gain = 1.002;
    tc.offset_c = -0.4;
    // 1.002 * 812 - 0.4 = 813.224
    EXPECT_EQ(corrected_c(812.0f, tc), 813.224f);
    // 1.002 * -100 - 0.4 = -100.6
    EXPECT_EQ(corrected_c(-100.0f, tc), -100.6f);
    // In single precision the product would round before the sum: 0.9 * 25.1 + 0.01.
    tc.gain = 0.9;
    tc.offset_c = 0.01;
    EXPECT_EQ(corrected_c(25.1f, tc), static_cast<float>(0.9 * static_cast<double>(25.1f) + 0.01));
    EXPECT_EQ(corrected_c(25.1f, tc), 22.6000004f);
}

}  // namespace
}  // namespace setup
