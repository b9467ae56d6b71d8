// The metrics exposition of a pass, exactly, and that it fits its buffer at its longest.
#include "record/metrics_text.h"

#include <gtest/gtest.h>

#include <string>

#include "record/testing/sample_pass.h"

namespace record {
namespace {

// Checks format_metrics by its output text, mostly for the pass from testing::sample_pass() with
// labels set up in each test. This first test compares the whole exposition of a pass without
// limits character by character, so a change to a help text, a label or the order of the families
// shows up here. The later ones look for single lines or sections: alarms, escaping, the interval
// and inputs not in use. One fills every value to its longest to hold the text against the
// buffer's fixed size, so a new family or label should be added to that test's input too.
TEST(MetricsText, SamplesOnlyTheReadingsThatGaveATemperature) {
    RecordLabels labels;
    labels.monitor = "furnace-2.east_wing";
    // The arrays count thermocouples from 0 and the output from 1, so [0][3] appears as
    // module="0",tc="4".
    labels.types[0][3] = physics::ThermocoupleType::t;
    labels.types[1][5] = physics::ThermocoupleType::j;
    labels.types[1][4] = physics::ThermocoupleType::s;
    labels.conversion = "table";
    // Module 1's tc 5 gets a conversion of its own, which must win over "table"; the other eleven
    // inputs fall back to the monitor's.
    labels.conversions[1][4] = "its90";
    labels.version = "1.2.3";
    MetricsText text;
    format_metrics(testing::sample_pass(), labels, std::chrono::seconds(10), text);
    EXPECT_FALSE(text.overflowed());
    // Each thermocouple's info series names its own type and conversion.
    std::string info;
    // Twelve info series are expected, one for each input of the sample's two modules, including
    // those whose reading failed.
    for (int module = 0; module < 2; ++module) {
        for (int tc = 1; tc <= 6; ++tc) {
            // K is the type of entries left untouched in labels.types; the three exceptions are
            // the ones set above, with tc one higher than their index.
            const char type = module == 0 && tc == 4   ? 'T'
                              : module == 1 && tc == 6 ? 'J'
                              : module == 1 && tc == 5 ? 'S'
                                                       : 'K';
            // Only the type S input was given its90, so the type letter is enough to tell the
            // expected conversion.
            info += "tcmon_thermocouple_info{monitor=\"furnace-2.east_wing\",module=\"" +
                    std::to_string(module) + "\",tc=\"" + std::to_string(tc) + "\",type=\"" + type +
                    "\",conversion=\"" + (type == 'S' ? "its90" : "table") + "\"} 1\n";
        }
    }
    // No limit is set, so the info family is followed directly by the last pass, with no limit or
    // alarm header between. Five inputs have a temperature sample and the same five read 1 in
    // tcmon_reading_ok; the other seven read 0. Module 1 has no cold-junction sample.
    EXPECT_EQ(text.view(),
              "# HELP tcmon_temperature_celsius Temperature of a thermocouple in degrees Celsius.\n"
              "# TYPE tcmon_temperature_celsius gauge\n"
              "tcmon_temperature_celsius{monitor=\"furnace-2.east_wing\",module=\"0\",tc=\"1\"} "
              "25.00\n"
              "tcmon_temperature_celsius{monitor=\"furnace-2.east_wing\",module=\"0\",tc=\"4\"} "
              "-196.00\n"
              "tcmon_temperature_celsius{monitor=\"furnace-2.east_wing\",module=\"0\",tc=\"5\"} "
              "1234.57\n"
              "tcmon_temperature_celsius{monitor=\"furnace-2.east_wing\",module=\"0\",tc=\"6\"} "
              "0.00\n"
              "tcmon_temperature_celsius{monitor=\"furnace-2.east_wing\",module=\"1\",tc=\"6\"} "
              "99.50\n"
              "# HELP tcmon_cold_junction_celsius Temperature of a module's cold junction in "
              "degrees Celsius.\n"
              "# TYPE tcmon_cold_junction_celsius gauge\n"
              "tcmon_cold_junction_celsius{monitor=\"furnace-2.east_wing\",module=\"0\"} 25.00\n"
              "# HELP tcmon_reading_ok 1 if the thermocouple gave a temperature in the last "
              "pass, 0 if its reading failed or lay beyond the conversion's range.\n"
              "# TYPE tcmon_reading_ok gauge\n"
              "tcmon_reading_ok{monitor=\"furnace-2.east_wing\",module=\"0\",tc=\"1\"} 1\n"
              "tcmon_reading_ok{monitor=\"furnace-2.east_wing\",module=\"0\",tc=\"2\"} 0\n"
              "tcmon_reading_ok{monitor=\"furnace-2.east_wing\",module=\"0\",tc=\"3\"} 0\n"
              "tcmon_reading_ok{monitor=\"furnace-2.east_wing\",module=\"0\",tc=\"4\"} 1\n"
              "tcmon_reading_ok{monitor=\"furnace-2.east_wing\",module=\"0\",tc=\"5\"} 1\n"
              "tcmon_reading_ok{monitor=\"furnace-2.east_wing\",module=\"0\",tc=\"6\"} 1\n"
              "tcmon_reading_ok{monitor=\"furnace-2.east_wing\",module=\"1\",tc=\"1\"} 0\n"
              "tcmon_reading_ok{monitor=\"furnace-2.east_wing\",module=\"1\",tc=\"2\"} 0\n"
              "tcmon_reading_ok{monitor=\"furnace-2.east_wing\",module=\"1\",tc=\"3\"} 0\n"
              "tcmon_reading_ok{monitor=\"furnace-2.east_wing\",module=\"1\",tc=\"4\"} 0\n"
              "tcmon_reading_ok{monitor=\"furnace-2.east_wing\",module=\"1\",tc=\"5\"} 0\n"
              "tcmon_reading_ok{monitor=\"furnace-2.east_wing\",module=\"1\",tc=\"6\"} 1\n"
              "# HELP tcmon_thermocouple_info The type of a thermocouple, the conversion of its "
              "readings, its name and, where it has a limit, its alarm's severity; always 1.\n"
              "# TYPE tcmon_thermocouple_info gauge\n" +
                  info +
                  "# HELP tcmon_last_pass_timestamp_seconds End of the last pass in seconds since "
                  "1970 UTC.\n"
                  "# TYPE tcmon_last_pass_timestamp_seconds gauge\n"
                  "tcmon_last_pass_timestamp_seconds{monitor=\"furnace-2.east_wing\"} "
                  "1798034645.123\n"
                  "# HELP tcmon_interval_seconds Seconds from the start of one pass to the "
                  "start of the next; 0 for passes back to back.\n"
                  "# TYPE tcmon_interval_seconds gauge\n"
                  "tcmon_interval_seconds{monitor=\"furnace-2.east_wing\"} 0\n"
                  "# HELP tcmon_metrics_interval_seconds How often at most this file is "
                  "replaced, in seconds (at once besides for an alarm's change and the end).\n"
                  "# TYPE tcmon_metrics_interval_seconds gauge\n"
                  "tcmon_metrics_interval_seconds{monitor=\"furnace-2.east_wing\"} 10\n"
                  "# HELP tcmon_passes_total Passes completed since the monitor started.\n"
                  "# TYPE tcmon_passes_total counter\n"
                  "tcmon_passes_total{monitor=\"furnace-2.east_wing\"} 42\n"
                  "# HELP tcmon_build_info The monitor's release; always 1.\n"
                  "# TYPE tcmon_build_info gauge\n"
                  "tcmon_build_info{monitor=\"furnace-2.east_wing\",version=\"1.2.3\"} 1\n");
}

// With limits: each alarm's kind as one series per kind, its start while it is in force, and
// its severity on the info series.
TEST(MetricsText, AnAlarmShowsItsKindItsStartAndItsSeverity) {
    RecordLabels labels;
    labels.monitor = "kiln";
    labels.high_c[1][2] = 750.0;
    labels.names[1][2] = "furnace zone 1";
    labels.severities[1][2] = AlarmSeverity::critical;
    // A second thermocouple with only a low limit and no severity of its own, to show the default,
    // warning, and an alarm family's 0.
    labels.low_c[0][1] = 5.0;
    PassRecord pass = testing::sample_pass();
    // The alarm is set by hand because format_metrics reports the record's alarm and does not work
    // one out from the limits.
    pass.modules[1].thermocouples[2].alarm = LimitAlarm::no_reading;
    // The last three digits are the milliseconds, expected below as .250.
    pass.modules[1].thermocouples[2].alarm_since_unix_ms = 1798034600250;
    MetricsText text;
    format_metrics(pass, labels, std::chrono::seconds(10), text);
    ASSERT_FALSE(text.overflowed());
    const std::string_view view = text.view();
    // Cuts out the text from the first match of from up to, but not including, the next match of
    // to. If from is missing, substr throws and the test fails.
    const auto section = [&view](std::string_view from, std::string_view to) {
        const std::size_t begin = view.find(from);
        return std::string(view.substr(begin, view.find(to, begin) - begin));
    };
    // With no name set the name label is absent altogether, not empty, and severity follows
    // conversion directly.
    EXPECT_EQ(section("tcmon_thermocouple_info{monitor=\"kiln\",module=\"0\",tc=\"2\"",
                      "tcmon_thermocouple_info{monitor=\"kiln\",module=\"0\",tc=\"3\""),
              "tcmon_thermocouple_info{monitor=\"kiln\",module=\"0\",tc=\"2\",type=\"K\","
              "conversion=\"table\",severity=\"warning\"} 1\n");
    EXPECT_NE(view.find("tcmon_thermocouple_info{monitor=\"kiln\",module=\"1\",tc=\"3\",type="
                        "\"K\",conversion=\"table\",name=\"furnace zone 1\",severity=\"critical\"} "
                        "1\n"),
              view.npos);
    // Thermocouple 4 has no limit, so its line must close right after the conversion, without a
    // severity.
    EXPECT_NE(view.find("tcmon_thermocouple_info{monitor=\"kiln\",module=\"1\",tc=\"4\",type="
                        "\"K\",conversion=\"table\"} 1\n"),
              view.npos);
    // The brace in "tcmon_alarm{" keeps the search off the header lines and off tcmon_alarm_kind.
    // Module 0's tc 2 has a failed reading in the sample pass and still shows 0, as its recorded
    // alarm is none. Only the thermocouple in alarm has a start.
    EXPECT_EQ(section("tcmon_alarm{", "# HELP tcmon_last_pass"),
              "tcmon_alarm{monitor=\"kiln\",module=\"0\",tc=\"2\"} 0\n"
              "tcmon_alarm{monitor=\"kiln\",module=\"1\",tc=\"3\"} 1\n"
              "# HELP tcmon_alarm_kind 1 for the kind of the thermocouple's alarm in force "
              "(high, low or no_reading), else 0.\n"
              "# TYPE tcmon_alarm_kind gauge\n"
              "tcmon_alarm_kind{monitor=\"kiln\",module=\"0\",tc=\"2\",kind=\"high\"} 0\n"
              "tcmon_alarm_kind{monitor=\"kiln\",module=\"0\",tc=\"2\",kind=\"low\"} 0\n"
              "tcmon_alarm_kind{monitor=\"kiln\",module=\"0\",tc=\"2\",kind=\"no_reading\"} 0\n"
              "tcmon_alarm_kind{monitor=\"kiln\",module=\"1\",tc=\"3\",kind=\"high\"} 0\n"
              "tcmon_alarm_kind{monitor=\"kiln\",module=\"1\",tc=\"3\",kind=\"low\"} 0\n"
              "tcmon_alarm_kind{monitor=\"kiln\",module=\"1\",tc=\"3\",kind=\"no_reading\"} 1\n"
              "# HELP tcmon_alarm_since_timestamp_seconds Start of the thermocouple's alarm in "
              "force, in seconds since 1970 UTC.\n"
              "# TYPE tcmon_alarm_since_timestamp_seconds gauge\n"
              "tcmon_alarm_since_timestamp_seconds{monitor=\"kiln\",module=\"1\",tc=\"3\"} "
              "1798034600.250\n");
}

// Covers the three characters append_label escapes, in a label in the middle of a line and in the
// last one of the text.
TEST(MetricsText, LabelValuesAreEscaped) {
    RecordLabels labels;
    // The value in memory is a, quote, b, backslash, c, line feed, d: seven characters, which
    // become ten in the output.
    labels.conversion = "a\"b\\c\nd";
    labels.version = "1\"";
    MetricsText text;
    format_metrics(testing::sample_pass(), labels, std::chrono::seconds(10), text);
    EXPECT_NE(text.view().find("type=\"K\",conversion=\"a\\\"b\\\\c\\nd\"} 1\n"),
              std::string_view::npos);
    // The monitor was not set, so the default "tcmon" appears. ends_with also shows that nothing
    // follows the build family.
    EXPECT_TRUE(text.view().ends_with("tcmon_build_info{monitor=\"tcmon\",version=\"1\\\"\"} 1\n"));
}

// Every module, family and optional label is switched on at once, so that this is the text that
// comes closest to filling MetricsText. When a label may grow longer or a family is added, the
// input here has to grow with it.
TEST(MetricsText, FitsItsBufferWithEveryValueAtItsLongest) {
    PassRecord pass;
    pass.end_unix_ms = INT64_MAX;
    pass.passes_total = UINT64_MAX;
    pass.module_count = largest_module_count;
    for (auto& module : pass.modules) {
        module.cold_junction_ok = true;
        // The lowest finite float is the longest temperature: a sign, 39 digits, the point and two
        // decimals make 43 characters. It must stay finite, or the sample would be skipped and the
        // text would get shorter.
        module.cold_junction_c = -3.4028235e38f;
        for (auto& reading : module.thermocouples) {
            // Status ok brings the temperature sample, and the alarm brings the start sample, so
            // no series is left out for this input.
            reading = {ReadingStatus::ok, -3.4028235e38f, LimitAlarm::no_reading, INT64_MAX};
        }
    }
    // The longest monitor name the options take, and a version longer than any release; every
    // thermocouple of the largest installation with the longest name, escaped whole, and both
    // limits, in alarm.
    const std::string monitor(64, 'm');
    // Each quote is escaped to two characters, so these 40 take up 80 in the output. The string is
    // a local that outlives the call, as labels keeps only a view of it.
    const std::string name(40, '"');
    RecordLabels labels;
    for (int module = 0; module < largest_module_count; ++module) {
        for (int tc = 0; tc < thermocouples_per_module; ++tc) {
            labels.names[module][tc] = name;
            // Both limits are set, giving two limit series for each thermocouple, and critical is
            // one letter longer than warning.
            labels.low_c[module][tc] = -273.15;
            labels.high_c[module][tc] = -3.4028235e38;
            labels.severities[module][tc] = AlarmSeverity::critical;
        }
    }
    labels.monitor = monitor;
    labels.conversion = "its90";
    labels.version = "10000.10000.10000-longest";
    MetricsText text;
    format_metrics(pass, labels, std::chrono::seconds(300), text);  // the longest taken
    // On failure the size is printed, to compare with the buffer's 65536.
    EXPECT_FALSE(text.overflowed()) << text.view().size();
    // The largest unsigned 64-bit number, 20 digits, must come out whole; passing through a signed
    // type would turn it into -1.
    EXPECT_NE(
        text.view().find("tcmon_passes_total{monitor=\"" + monitor + "\"} 18446744073709551615\n"),
        std::string_view::npos);
    // The build family is written last, so finding its end intact shows that the tail was not cut
    // off.
    EXPECT_TRUE(text.view().ends_with("version=\"10000.10000.10000-longest\"} 1\n"));
}

// 86400 seconds is a day; it must appear as a plain integer with no decimals.
TEST(MetricsText, TheIntervalInWholeSeconds) {
    RecordLabels labels;
    labels.interval_s = 86400;
    MetricsText text;
    format_metrics(testing::sample_pass(), labels, std::chrono::seconds(10), text);
    // The leading line feed ties the match to the start of a line, so it finds the sample itself.
    EXPECT_NE(text.view().find("\ntcmon_interval_seconds{monitor=\"tcmon\"} 86400\n"),
              std::string_view::npos);
}

// Takes an input that has a temperature in the sample pass out of use, and checks that its limit
// alone does not bring back any series but the info one.
TEST(MetricsText, AnInputNotInUseHasNoReadingOrAlarmSeries) {
    PassRecord pass = testing::sample_pass();
    pass.modules[1].thermocouples[5] = {ReadingStatus::disabled, 0.0f};
    RecordLabels labels;
    labels.high_c[1][5] = 100.0;
    // The neighbour in use has a limit too, so the limit and alarm families are written. Without
    // it they would be missing altogether and the checks for tc 6 would prove nothing about
    // skipping it.
    labels.high_c[1][4] = 100.0;
    MetricsText text;
    format_metrics(pass, labels, std::chrono::seconds(10), text);
    const std::string_view view = text.view();
    // The brace right after tc="6" matches the series without further labels: temperature,
    // reading, alarm and alarm start. The limit series goes on with a bound label, so it needs the
    // separate check below.
    EXPECT_EQ(view.find("module=\"1\",tc=\"6\"} "), std::string_view::npos) << view;
    EXPECT_EQ(view.find("tcmon_limit_celsius{monitor=\"tcmon\",module=\"1\",tc=\"6\""),
              std::string_view::npos);
    EXPECT_NE(view.find("tcmon_alarm{monitor=\"tcmon\",module=\"1\",tc=\"5\"} 0\n"),
              std::string_view::npos);
    // Only the presence of the series matters here, so the search stops before the value.
    EXPECT_NE(view.find("tcmon_reading_ok{monitor=\"tcmon\",module=\"1\",tc=\"5\"} "),
              std::string_view::npos);
    // Its type stays on the info series, as a setting.
    EXPECT_NE(view.find("tcmon_thermocouple_info{monitor=\"tcmon\",module=\"1\",tc=\"6\","),
              std::string_view::npos);
}

}  // namespace
}  // namespace record
