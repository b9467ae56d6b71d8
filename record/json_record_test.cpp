// A pass as a JSON line: each reading's status word, null for what has no number, and the
// log's two decimals. That Python's json reads it is shown by the headless run's end-to-end test.
#include "record/json_record.h"

#include <gtest/gtest.h>

#include <cmath>

namespace record {
namespace {

TEST(JsonLine, EveryStatusAndTheNullsForWhatHasNoNumber) {
    PassRecord pass;
    pass.end_unix_ms = 0;
    pass.passes_total = 7;
    pass.modules[0].cold_junction_ok = true;
    pass.modules[0].cold_junction_c = 23.456f;
    // In order: 25.004 rounds to 25.0, three statuses have no number whatever their temperature
    // field holds, -0.001 becomes 0.0 without a minus sign, and NaN marked ok turns into "failed".
    pass.modules[0].thermocouples = {{{ReadingStatus::ok, 25.004f},
                                      {ReadingStatus::failed, 0.0f},
                                      {ReadingStatus::low, 0.0f},
                                      {ReadingStatus::high, 0.0f},
                                      {ReadingStatus::ok, -0.001f},
                                      {ReadingStatus::ok, NAN}}};
    RecordLabels labels;
    // Index 1 is input number 2. The others keep the default type, which the expected text shows
    // as K.
    labels.types[0][1] = physics::ThermocoupleType::j;
    // The set-up's names, escaped as JSON wants; an alarm on a reading with a temperature, one
    // on a range marker and one without a reading.
    labels.names[0][2] = "oven";
    // The name itself is bath, a space, a backslash, a quote and 2. JSON puts a backslash before
    // each of the two special characters, which gives the three backslashes in the expected raw
    // string.
    labels.names[0][4] = "bath \\\"2";
    pass.modules[0].thermocouples[4].alarm = LimitAlarm::low;
    pass.modules[0].thermocouples[3].alarm = LimitAlarm::high;
    pass.modules[0].thermocouples[5].alarm = LimitAlarm::no_reading;
    // Sets a temperature and an alarm in the second module, to show that the alarm is taken from
    // the reading's own module.
    pass.modules[1].thermocouples[0] = {ReadingStatus::ok, 812.4f, LimitAlarm::high};
    std::string line;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    format_json_line(pass, labels, line);
    const std::string module_0 = R"({"module":0,"cold_junction_c":23.46,"thermocouples":[)"
                                 R"({"number":1,"name":null,"type":"K","value":25.0,"status":"ok",)"
                                 R"("alarm":null},)"
                                 R"({"number":2,"name":null,"type":"J","value":null,)"
                                 R"("status":"failed","alarm":null},)"
                                 R"({"number":3,"name":"oven","type":"K","value":null,)"
                                 R"("status":"below_range","alarm":null},)"
                                 R"({"number":4,"name":null,"type":"K","value":null,)"
                                 R"("status":"above_range","alarm":"high"},)"
                                 R"({"number":5,"name":"bath \\\"2","type":"K","value":0.0,)"
                                 R"("status":"ok","alarm":"low"},)"
                                 R"({"number":6,"name":null,"type":"K","value":null,)"
                                 R"("status":"failed","alarm":"no_reading"}]})";
    // Compares everything up to the second module character by character, so the order of the keys
    // is checked as well.
    EXPECT_EQ(line.substr(0, line.find(R"(,{"module":1)")),
              R"({"time":"1970-01-01T00:00:00.000+00:00","pass":7,"modules":[)" + module_0);
    // This cold junction was never set, so it has to come out as null and not as the number the
    // field happens to hold.
    EXPECT_NE(line.find(R"({"module":1,"cold_junction_c":null,)"), std::string::npos);
    EXPECT_NE(line.find(R"({"number":1,"name":null,"type":"K","value":812.4,"status":"ok",)"
                        R"("alarm":"high"})"),
              std::string::npos);
    EXPECT_TRUE(line.ends_with("]}\n"));
    // The first line break found is also the last character: a reader can take one line as one
    // pass.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
}

TEST(JsonLine, EveryModuleReadAndAnInputNotInUseWithoutAValue) {
    PassRecord pass;
    pass.module_count = 4;
    pass.modules[3].thermocouples[2] = {ReadingStatus::disabled, 0.0f};
    std::string line;
    format_json_line(pass, RecordLabels{}, line);
    EXPECT_NE(line.find(R"({"module":3,"cold_junction_c":null,)"), std::string::npos);
    // The text is matched from brace to brace, so a "value" key in the entry of the disabled input
    // would make the test fail.
    EXPECT_NE(line.find(R"({"number":3,"name":null,"type":"K","status":"disabled","alarm":null})"),
              std::string::npos)
        << line;
    EXPECT_EQ(line.find(R"({"module":4)"), std::string::npos);
    // line still holds the four-module text when it is passed in again. If it were added to
    // instead of replaced, module 1 would still be found below.
    pass.module_count = 1;
    format_json_line(pass, RecordLabels{}, line);
    EXPECT_EQ(line.find(R"({"module":1)"), std::string::npos);
}

}  // namespace
}  // namespace record
