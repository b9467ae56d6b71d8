// The metrics exposition of a pass, exactly, and that it fits its buffer at its longest.
#include "record/metrics_text.h"

#include <gtest/gtest.h>

#include "record/testing/sample_pass.h"

namespace record {
namespace {

// Compares the whole text, so the order of families and samples, the help texts and the line ends
// are all fixed by it. A change to any of them in format_metrics has to be made here too.
TEST(MetricsText, SamplesOnlyTheReadingsThatGaveATemperature) {
    RecordLabels labels;
    // Index 3 is the thermocouple labelled tc="4", and index 5 below is tc="6". The others keep
    // the default type K, so a mix-up of module or index would show up as a wrong letter.
    labels.types[0][3] = physics::ThermocoupleType::t;
    labels.types[1][5] = physics::ThermocoupleType::j;
    labels.conversion = "its90";
    MetricsText text;
    // Needs no fixed time zone, unlike the CSV row: the timestamp is written as seconds since 1970
    // UTC and never passes through local time.
    format_metrics(testing::sample_pass(), labels, text);
    EXPECT_FALSE(text.overflowed());
    // Thermocouples 2 and 3 of module 0 have no temperature line but a 0 in tcmon_reading_ok,
    // while number 6 has 0.00 and a 1. Module 1 has no cold-junction sample and still gives 99.50
    // for its number 6, as the two are judged separately.
    EXPECT_EQ(text.view(),
              "# HELP tcmon_temperature_celsius Temperature of a thermocouple in degrees Celsius.\n"
              "# TYPE tcmon_temperature_celsius gauge\n"
              "tcmon_temperature_celsius{module=\"0\",tc=\"1\",type=\"K\",conversion=\"its90\"} "
              "25.00\n"
              "tcmon_temperature_celsius{module=\"0\",tc=\"4\",type=\"T\",conversion=\"its90\"} "
              "-196.00\n"
              "tcmon_temperature_celsius{module=\"0\",tc=\"5\",type=\"K\",conversion=\"its90\"} "
              "1234.57\n"
              "tcmon_temperature_celsius{module=\"0\",tc=\"6\",type=\"K\",conversion=\"its90\"} "
              "0.00\n"
              "tcmon_temperature_celsius{module=\"1\",tc=\"6\",type=\"J\",conversion=\"its90\"} "
              "99.50\n"
              "# HELP tcmon_cold_junction_celsius Temperature of a module's cold junction in "
              "degrees Celsius.\n"
              "# TYPE tcmon_cold_junction_celsius gauge\n"
              "tcmon_cold_junction_celsius{module=\"0\"} 25.00\n"
              "# HELP tcmon_reading_ok 1 if the thermocouple gave a temperature in the last "
              "pass, 0 if its reading failed or lay beyond the conversion's range.\n"
              "# TYPE tcmon_reading_ok gauge\n"
              "tcmon_reading_ok{module=\"0\",tc=\"1\"} 1\n"
              "tcmon_reading_ok{module=\"0\",tc=\"2\"} 0\n"
              "tcmon_reading_ok{module=\"0\",tc=\"3\"} 0\n"
              "tcmon_reading_ok{module=\"0\",tc=\"4\"} 1\n"
              "tcmon_reading_ok{module=\"0\",tc=\"5\"} 1\n"
              "tcmon_reading_ok{module=\"0\",tc=\"6\"} 1\n"
              "tcmon_reading_ok{module=\"1\",tc=\"1\"} 0\n"
              "tcmon_reading_ok{module=\"1\",tc=\"2\"} 0\n"
              "tcmon_reading_ok{module=\"1\",tc=\"3\"} 0\n"
              "tcmon_reading_ok{module=\"1\",tc=\"4\"} 0\n"
              "tcmon_reading_ok{module=\"1\",tc=\"5\"} 0\n"
              "tcmon_reading_ok{module=\"1\",tc=\"6\"} 1\n"
              "# HELP tcmon_last_pass_timestamp_seconds End of the last pass in seconds since "
              "1970 UTC.\n"
              "# TYPE tcmon_last_pass_timestamp_seconds gauge\n"
              "tcmon_last_pass_timestamp_seconds 1798034645.123\n"
              "# HELP tcmon_passes_total Passes completed since the monitor started.\n"
              "# TYPE tcmon_passes_total counter\n"
              "tcmon_passes_total 42\n");
}

// Guards the size of MetricsText: a new family, a longer help text or more labels must still fit
// into its 8192 characters.
TEST(MetricsText, FitsItsBufferWithEveryValueAtItsLongest) {
    PassRecord pass;
    // The longest timestamp: 16 digits before the point once divided by 1000, then three decimals.
    // The count of passes below has 20 digits.
    pass.end_unix_ms = INT64_MAX;
    pass.passes_total = UINT64_MAX;
    for (auto& module : pass.modules) {
        // Everything is marked ok and finite, so no sample is skipped and all 12 temperatures and
        // both cold junctions are written. Each value is negative to include the sign, 43
        // characters in all.
        module.cold_junction_ok = true;
        module.cold_junction_c = -3.4028235e38f;
        for (auto& reading : module.thermocouples) {
            reading = {ReadingStatus::ok, -3.4028235e38f};
        }
    }
    MetricsText text;
    // The default conversion "table" is as long as "its90". A longer name would add to each of the
    // twelve temperature lines.
    format_metrics(pass, RecordLabels{}, text);
    EXPECT_FALSE(text.overflowed());
    // The count is the last sample written, so finding it complete at the end shows that the text
    // runs through to its last family.
    EXPECT_TRUE(text.view().ends_with("tcmon_passes_total 18446744073709551615\n"));
}

}  // namespace
}  // namespace record
