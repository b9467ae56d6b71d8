#include "setup/limit_alarm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// One pass's reading at the pass's time, in seconds from the first.
struct Pass {
    double at_s;
    record::ThermocoupleReading reading;
};

record::ThermocoupleReading at(float temperature_c) {
    return {ReadingStatus::ok, temperature_c};
}
constexpr record::ThermocoupleReading failed{ReadingStatus::failed, 0.0f};
constexpr record::ThermocoupleReading below_range{ReadingStatus::low, 0.0f};
constexpr record::ThermocoupleReading above_range{ReadingStatus::high, 0.0f};

constexpr std::int64_t start_ms = 1798034645123;

// The transitions of a run of passes, as "begin high", "change no_reading<high", "end<high",
// each with the pass's index.
std::vector<std::string> transitions(const ThermocoupleSetup& tc, const std::vector<Pass>& passes,
                                     AlarmState* last = nullptr) {
    AlarmState state;
    std::vector<std::string> said;
    for (std::size_t i = 0; i < passes.size(); ++i) {
        const std::int64_t pass_ms = start_ms + static_cast<std::int64_t>(passes[i].at_s * 1000);
        const std::optional<AlarmEvent> event = step_alarm(state, passes[i].reading, tc, pass_ms);
        if (!event) {
            continue;
        }
        EXPECT_EQ(event->pass_unix_ms, pass_ms);
        EXPECT_EQ(event->severity, tc.severity);
        std::string line = std::to_string(i) + " ";
        switch (event->transition) {
            case AlarmTransition::begin:
                line += "begin " + std::string(record::alarm_word(event->kind));
                EXPECT_EQ(event->previous_kind, LimitAlarm::none);
                EXPECT_EQ(state.since_unix_ms, pass_ms);
                break;
            case AlarmTransition::change:
                line += "change " + std::string(record::alarm_word(event->kind)) + "<" +
                        std::string(record::alarm_word(event->previous_kind));
                break;
            case AlarmTransition::end:
                line += "end<" + std::string(record::alarm_word(event->previous_kind));
                EXPECT_EQ(event->kind, LimitAlarm::none);
                EXPECT_EQ(state, AlarmState{});
                break;
        }
        EXPECT_EQ(
            event->limit_c,
            limit_of(event->transition == AlarmTransition::end ? event->previous_kind : event->kind,
                     tc));
        EXPECT_EQ(event->value_c.has_value(), record::has_temperature(passes[i].reading));
        said.push_back(line);
    }
    if (last != nullptr) {
        *last = state;
    }
    return said;
}

ThermocoupleSetup delayed(std::optional<double> low_c, std::optional<double> high_c,
                          double delay_s) {
    ThermocoupleSetup tc = limits(low_c, high_c);
    tc.delay_s = delay_s;
    tc.severity = record::AlarmSeverity::critical;
    return tc;
}

TEST(LimitAlarm, EachRunOfPassesGivesItsTransitions) {
    const ThermocoupleSetup furnace = limits(std::nullopt, 750.0);
    const ThermocoupleSetup bath = limits(0.0, 80.0, 2.0);
    const ThermocoupleSetup exact = limits(std::nullopt, 750.0, 0.0);
    const ThermocoupleSetup patient = delayed(std::nullopt, 750.0, 60.0);
    using Lines = std::vector<std::string>;
    const struct {
        const char* what;
        const ThermocoupleSetup& tc;
        std::vector<Pass> passes;
        Lines expected;
    } cases[] = {
        // Delay 0, as it always was: at the limit is inside, just beyond it begins at once;
        // inside but not yet by the deadband it goes on; by the deadband it ends.
        {"delay 0",
         furnace,
         {{0, at(750.0f)}, {2, at(750.1f)}, {4, at(749.5f)}, {6, at(749.0f)}, {8, at(749.5f)}},
         {"1 begin high", "3 end<high"}},
        {"deadband 0", exact, {{0, at(751.0f)}, {2, at(750.0f)}}, {"0 begin high", "1 end<high"}},
        {"the low side with its own deadband",
         bath,
         {{0, at(-0.1f)}, {2, at(1.9f)}, {4, at(2.0f)}, {6, at(0.0f)}},
         {"0 begin low", "2 end<low"}},
        {"from one side straight past the other",
         bath,
         {{0, at(-0.1f)}, {2, at(95.0f)}, {4, at(-3.0f)}, {6, at(40.0f)}},
         {"0 begin low", "1 change high<low", "2 change low<high", "3 end<low"}},
        {"no limit, no alarm",
         ThermocoupleSetup{},
         {{0, at(5000.0f)}, {2, failed}, {4, above_range}},
         {}},
        // Noise around the limit: never beyond it for the whole minute, so no alarm at all.
        {"noise with a delay",
         patient,
         {{0, at(751.0f)},
          {20, at(752.0f)},
          {40, at(749.9f)},
          {50, at(751.0f)},
          {90, at(753.0f)},
          {100, at(749.0f)},
          {140, at(755.0f)},
          {190, at(740.0f)}},
         {}},
        // A long excursion: one begin a minute after it went beyond, one end.
        {"a long excursion",
         patient,
         {{0, at(740.0f)},
          {10, at(751.0f)},
          {40, at(790.0f)},
          {69.9, at(800.0f)},
          {70, at(805.0f)},
          {300, at(770.0f)},
          {600, at(749.5f)},
          {602, at(748.0f)},
          {604, at(760.0f)}},
         {"4 begin high", "7 end<high"}},
        // Failing during an alarm: one alarm whose kind changes, never ended by the failure;
        // back just inside it goes on as high, by the deadband it ends.
        {"failing during an alarm",
         furnace,
         {{0, at(800.0f)}, {2, failed}, {4, failed}, {6, at(749.5f)}, {8, at(700.0f)}},
         {"0 begin high", "1 change no_reading<high", "3 change high<no_reading", "4 end<high"}},
        // No reading waits out the same delay; a reading beyond the limit carries the wait on.
        {"no reading with a delay",
         patient,
         {{0, failed}, {30, at(760.0f)}, {59, failed}, {61, failed}, {63, at(700.0f)}},
         {"3 begin no_reading", "4 end<no_reading"}},
        {"no reading, then inside before the delay",
         patient,
         {{0, failed}, {30, at(700.0f)}, {80, failed}},
         {}},
        // A marker on each side: beyond where that side has a limit, inside where it has none
        // (a cold kiln with only a high limit reads below range and is no alarm).
        {"above range with a high limit",
         furnace,
         {{0, above_range}, {2, at(700.0f)}},
         {"0 begin high", "1 end<high"}},
        {"below range with only a high limit", furnace, {{0, below_range}, {2, below_range}}, {}},
        {"below range with a low limit",
         bath,
         {{0, below_range}, {2, at(5.0f)}},
         {"0 begin low", "1 end<low"}},
        {"above range with only a low limit", limits(0.0, std::nullopt), {{0, above_range}}, {}},
        {"a marker on the limit-less side ends an alarm",
         furnace,
         {{0, at(800.0f)}, {2, below_range}},
         {"0 begin high", "1 end<high"}},
        {"a failed reading during a high alarm, then above range",
         furnace,
         {{0, at(800.0f)}, {2, failed}, {4, above_range}},
         {"0 begin high", "1 change no_reading<high", "2 change high<no_reading"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(transitions(c.tc, c.passes), c.expected) << c.what;
    }
}

TEST(LimitAlarm, AnAlarmInForceKeepsTheTimeItBegan) {
    AlarmState state;
    EXPECT_EQ(
        transitions(delayed(std::nullopt, 750.0, 10.0),
                    {{0, at(800.0f)}, {10, at(800.0f)}, {12, failed}, {14, at(760.0f)}}, &state),
        (std::vector<std::string>{"1 begin high", "2 change no_reading<high",
                                  "3 change high<no_reading"}));
    EXPECT_EQ(state.kind, LimitAlarm::high);
    EXPECT_EQ(state.since_unix_ms, start_ms + 10'000);
    EXPECT_FALSE(state.beyond_since_unix_ms);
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
