/*
 * Tests how set-up text becomes a set-up or a one-line refusal. Most of the tests hand TOML text
 * straight to parse_setup_text with a fixed path, and compare fields, or the whole refusal down to
 * its column. The last one goes through read_setup_file on a fake file system, which adds the
 * failures that come before parsing: opening, file kind and size. The refusals are compared as
 * exact strings, so a change of wording, of a range or of the reported position must be made here
 * as well.
 */
#include "setup/setup_file.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "files/testing/fake_file_system.h"

namespace setup {
namespace {

// No test creates a file at this path for parse_setup_text: the path is only the prefix of the
// refusals it returns, which is why the expected strings below repeat it literally.
constexpr std::string_view path = "/etc/tcmon/tcmon.toml";

// For texts that must be accepted. A refusal is recorded as a failure with its own text, and the
// caller then goes on with a default set-up.
SetupFile parsed(std::string_view text) {
    SetupReading reading = parse_setup_text(text, path);
    // EXPECT and not ASSERT, since ASSERT returns without a value and so does not compile in a
    // function that returns a SetupFile.
    EXPECT_TRUE(reading.setup) << reading.refusal;
    // value_or keeps a refused text from dereferencing an empty optional; the caller's own
    // comparisons then fail against the defaults instead of crashing the run.
    return reading.setup.value_or(SetupFile{});
}

TEST(SetupFile, EveryKeyIsRead) {
    const SetupFile setup = parsed(R"(
conversion = "its90"
log = "/var/lib/tcmon/tcmon.csv"
metrics = "/var/lib/tcmon/lab-1.prom"
name = "lab-1"
metrics_interval_s = 300
headless = true
output = "json"
count = 1000000000
alarm_command = ["/usr/local/bin/lab notify", "--to", "$HOME; ops"]
alarm_command_timeout_s = 3600

[thermocouple."1.3"]
name = "furnace zone 1"
type = "j"
offset_c = -0.4
gain = 1.002
low_c = -10
high_c = 750.0
deadband_c = 2.5
delay_s = 90
severity = "critical"

[thermocouple."0.6"]
type = "T"

[thermocouple."0.5"]
type = "s"

[thermocouple."1.1"]
type = "B"
)");
    EXPECT_EQ(setup.monitor.conversion, physics::ConversionMode::its90);
    EXPECT_EQ(setup.monitor.log, "/var/lib/tcmon/tcmon.csv");
    EXPECT_EQ(setup.monitor.metrics, "/var/lib/tcmon/lab-1.prom");
    EXPECT_EQ(setup.monitor.name, "lab-1");
    EXPECT_EQ(setup.monitor.headless, true);
    EXPECT_EQ(setup.monitor.output, record::PassOutput::json);
    // The highest count taken; 1000000001 is among the refusals below. The metrics interval of 300
    // and the command timeout of 3600 are upper ends in the same way, with 301 and 3601 refused.
    EXPECT_EQ(setup.monitor.count, 1000000000);
    EXPECT_EQ(setup.monitor.metrics_interval_s, 300);
    // The items must come through unchanged: the space in the first does not split it, and "$HOME;
    // ops" stays one item with nothing expanded. The parentheses around the vector are needed
    // because the preprocessor would otherwise take the commas inside the braces as separating
    // macro arguments.
    EXPECT_EQ(setup.monitor.alarm_command,
              (std::vector<std::string>{"/usr/local/bin/lab notify", "--to", "$HOME; ops"}));
    EXPECT_EQ(setup.monitor.alarm_command_timeout_s, 3600);

    // Modules count from 0 and thermocouples from 1, so "1.3" is held at [1][2], and "0.6" below
    // at [0][5].
    const ThermocoupleSetup& furnace = setup.thermocouples[1][2];
    EXPECT_EQ(furnace.name, "furnace zone 1");
    EXPECT_EQ(furnace.type, physics::ThermocoupleType::j);
    // Compared exactly, which works because the file's -0.4 and the literal here both round to the
    // same double. Passing the value through a float on the way would break this.
    EXPECT_EQ(furnace.offset_c, -0.4);
    EXPECT_EQ(furnace.gain, 1.002);
    // low_c is an optional, and an empty one equals no number, so this checks at once that the
    // limit is set and what it is.
    EXPECT_EQ(furnace.low_c, -10.0);
    EXPECT_EQ(furnace.high_c, 750.0);
    EXPECT_EQ(furnace.deadband_c, 2.5);
    EXPECT_EQ(furnace.delay_s, 90.0);
    EXPECT_EQ(furnace.severity, record::AlarmSeverity::critical);
    EXPECT_TRUE(furnace.has_correction());

    EXPECT_EQ(setup.thermocouples[0][5].type, physics::ThermocoupleType::t);
    EXPECT_EQ(setup.thermocouples[0][4].type, physics::ThermocoupleType::s);
    EXPECT_EQ(setup.thermocouples[1][0].type, physics::ThermocoupleType::b);
    // This table gives only a type, which counts neither as a correction nor as a limit.
    EXPECT_FALSE(setup.thermocouples[0][5].has_correction());
    EXPECT_FALSE(setup.thermocouples[0][5].has_limits());
    // Every other thermocouple keeps the defaults.
    const ThermocoupleSetup plain = setup.thermocouples[0][0];
    // This would hold whatever the defaults were, as both sides take them from the same type. The
    // lines after it pin the figures themselves, so a changed default is noticed here.
    EXPECT_EQ(plain, ThermocoupleSetup{});
    EXPECT_EQ(plain.deadband_c, 1.0);
    EXPECT_EQ(plain.gain, 1.0);
    EXPECT_EQ(plain.delay_s, 0.0);
    EXPECT_EQ(plain.severity, record::AlarmSeverity::warning);
}

// Absent keys are no error. The last text then puts characters outside ASCII in comments and
// strings: the escaped quote must not end the log string, and the newline right after the opening
// triple quotes is dropped by TOML, which leaves "kiln", a name within the rules. The low byte of
// U+045C is 5C, the code of a backslash, so a scanner that cut characters to one byte would see an
// escape there and misplace the end of the string.
TEST(SetupFile, AnEmptyFileSetsNothing) {
    EXPECT_EQ(parsed(""), SetupFile{});
    EXPECT_EQ(parsed("# only a comment\n\n"), SetupFile{});
    // Text outside ASCII where TOML allows it: comments and strings of every kind.
    EXPECT_EQ(parsed("# 25 \u00b0C \u045c\nlog = \"/x/\u045c\\\"\" # \u00b0\n"
                     "metrics = '/x/\u00b0.prom'\nname = \"\"\"\nkiln\"\"\"\n")
                  .monitor.log,
              "/x/\u045c\"");
}

// Both ends of a range belong to it: gain takes 0.9 and 1.1, offset_c -50 and 50, deadband_c 0 and
// 100. A comparison changed from <= to < fails here. The delay of 0 and the severity "warning"
// equal the defaults, so for them the test is that they are accepted.
TEST(SetupFile, TheEdgesOfEachRangeAreTaken) {
    const SetupFile setup = parsed(R"(
[thermocouple."0.1"]
gain = 0.9
offset_c = -50
low_c = -273.15
high_c = 2000
deadband_c = 0
delay_s = 0
[thermocouple."0.2"]
gain = 1.1
offset_c = 50.0
deadband_c = 100
delay_s = 86400.0
severity = "warning"
)");
    EXPECT_EQ(setup.thermocouples[0][0].gain, 0.9);
    EXPECT_EQ(setup.thermocouples[0][0].offset_c, -50.0);
    EXPECT_EQ(setup.thermocouples[0][0].low_c, -273.15);
    EXPECT_EQ(setup.thermocouples[0][0].high_c, 2000.0);
    EXPECT_EQ(setup.thermocouples[0][0].deadband_c, 0.0);
    EXPECT_EQ(setup.thermocouples[0][1].gain, 1.1);
    EXPECT_EQ(setup.thermocouples[0][1].offset_c, 50.0);
    EXPECT_EQ(setup.thermocouples[0][1].deadband_c, 100.0);
    EXPECT_EQ(setup.thermocouples[0][1].delay_s, 86400.0);
}

// The modules' figures are held as floats. The tables come out of order, 3 before 1, and modules =
// 4 is what allows a table for module 3 at all, since without that key only modules 0 and 1 are
// read.
TEST(SetupFile, TheInstallationIsReadInSinglePrecision) {
    const SetupFile setup = parsed(R"(
modules = 4
[module."3"]
amplifier_gain = 0.4
cj_scale_mv_per_k = 10
[module."1"]
amplifier_gain = 0.01
cj_scale_mv_per_k = 16.0
[thermocouple."3.6"]
enabled = false
)");
    EXPECT_EQ(setup.monitor.modules, 4);
    // The f matters: 0.4f widened to double is about 0.400000006, so a comparison with plain 0.4
    // would fail.
    EXPECT_EQ(setup.module_setups[3].amplifier_gain, 0.4f);
    EXPECT_EQ(setup.module_setups[3].cj_scale_mv_per_k, 10.0f);
    // The lowest gain allowed. As a float it is about 0.0099999998, a little under the double
    // 0.01, so a range check on the narrowed value against the double limit would refuse it.
    EXPECT_EQ(setup.module_setups[1].amplifier_gain, 0.01f);
    EXPECT_EQ(setup.module_setups[1].cj_scale_mv_per_k, 16.0f);
    // A module without a table keeps the installation's figures, as the monitor holds them.
    EXPECT_EQ(setup.module_setups[0], ModuleSetup{});
    // Module 2 has no table either; the figures are written out here because comparing with
    // ModuleSetup{} does not say what they are.
    EXPECT_EQ(setup.module_setups[2].amplifier_gain, 0.8f);
    EXPECT_EQ(setup.module_setups[2].cj_scale_mv_per_k, 11.4f);
    EXPECT_FALSE(setup.thermocouples[3][5].enabled);
    EXPECT_TRUE(setup.thermocouples[3][4].enabled);
    // The low end of 1 to 4. These texts are parsed one by one because TOML refuses a key given
    // twice in one file.
    EXPECT_EQ(parsed("modules = 1\n").monitor.modules, 1);
    EXPECT_EQ(parsed("interval_s = 86400\n").monitor.interval_s, 86400);
    EXPECT_EQ(parsed("interval_s = 1\n").monitor.interval_s, 1);
}

// One row of the refusal table: a set-up text and the exact line it must give. Both are views of
// string literals, which live as long as the program, so nothing here owns or copies text.
struct RefusalCase {
    std::string_view text;
    std::string_view refusal;
};

TEST(SetupFile, EachRefusalSaysWhereAndWhy) {
    const RefusalCase cases[] = {
        // Syntax, with the line and column.
        {"conversion = \n",
         "/etc/tcmon/tcmon.toml:1:14: syntax error in key-value pair: "
         "expected value, saw '\\n'"},
        {"a = 1\n[thermocouple.\"1.3\"\n",
         "/etc/tcmon/tcmon.toml:2:20: syntax error in table header: expected ']', saw '\\n'"},
        // Bytes outside ASCII: in strings and comments only.
        {"# 25 \u00b0C\n[thermocouple.\"0.1\"] # \u045c\ntype = \"K\" \u045c\n",
         "/etc/tcmon/tcmon.toml:3:12: syntax error: a character outside ASCII is only for strings "
         "and comments"},
        {"a = \"\"\"\n\u00b0\"\\\"\"\"\" \u00b0\n",
         "/etc/tcmon/tcmon.toml:2:9: syntax error: a character outside ASCII is only for strings "
         "and comments"},
        {"a = \"\"\"x\"\"\"\"\u00b0\n",
         "/etc/tcmon/tcmon.toml:1:13: syntax error: a character "
         "outside ASCII is only for strings and comments"},
        {"a = '''x'''''\u00b0\n",
         "/etc/tcmon/tcmon.toml:1:14: syntax error: a character "
         "outside ASCII is only for strings and comments"},
        {"\u00b0 = 1\n",
         "/etc/tcmon/tcmon.toml:1:1: syntax error: a character outside ASCII is "
         "only for strings and comments"},
        // A quote inside a bare value starts no string: what follows it is outside one.
        {"x = 1'\u045c\n",
         "/etc/tcmon/tcmon.toml:1:7: syntax error: a character outside ASCII is "
         "only for strings and comments"},
        {"x = [1, 'ok\u00b0', 2'\u00b0']\n",
         "/etc/tcmon/tcmon.toml:1:18: syntax error: a character outside ASCII is "
         "only for strings and comments"},
        {"a = { b = 1'\u00b0' }\n",
         "/etc/tcmon/tcmon.toml:1:13: syntax error: a character outside ASCII is "
         "only for strings and comments"},
        // A thermocouple twice, however it comes twice.
        {"[thermocouple.\"1.3\"]\ngain = 1\n\n[thermocouple.\"1.3\"]\ngain = 1.01\n",
         "/etc/tcmon/tcmon.toml:4:1: thermocouple 1.3 given twice"},
        {"thermocouple.\"0.2\".gain = 1\n[ thermocouple . \"0.2\" ] # again\n",
         "/etc/tcmon/tcmon.toml:2:1: thermocouple 0.2 given twice"},
        {"log = \"/a\"\nlog = \"/b\"\n",
         "/etc/tcmon/tcmon.toml:2:7: syntax error in key-value "
         "pair: cannot redefine existing string 'log'"},
        // Unknown keys and tables, by name.
        {"convertion = \"its90\"\n", "/etc/tcmon/tcmon.toml:1:1: unknown key \"convertion\""},
        {"[thermocouple.\"1.3\"]\ngian = 1.0\n",
         "/etc/tcmon/tcmon.toml:2:1: unknown key \"gian\" in [thermocouple.\"1.3\"]"},
        {"[thermocouples.\"1.3\"]\n", "/etc/tcmon/tcmon.toml:1:2: unknown key \"thermocouples\""},
        {"modules = 4\n[thermocouple.\"4.1\"]\n",
         "/etc/tcmon/tcmon.toml:2:15: unknown thermocouple \"4.1\": "
         "use [thermocouple.\"M.N\"], M 0 to 3, N 1 to 6"},
        {"[thermocouple.\"1.0\"]\n",
         "/etc/tcmon/tcmon.toml:1:15: unknown thermocouple \"1.0\": "
         "use [thermocouple.\"M.N\"], M 0 or 1, N 1 to 6"},
        {"[thermocouple.1.3]\n",
         "/etc/tcmon/tcmon.toml:1:15: unknown thermocouple \"1\": use "
         "[thermocouple.\"M.N\"], M 0 or 1, N 1 to 6, in quotes"},
        // The installation: a table for a module that is not read is refused where the file
        // first names one, whichever key comes first.
        {"[thermocouple.\"2.1\"]\n",
         "/etc/tcmon/tcmon.toml:1:15: unknown thermocouple \"2.1\": "
         "use [thermocouple.\"M.N\"], M 0 or 1, N 1 to 6"},
        {"modules = 3\n[thermocouple.\"3.1\"]\n",
         "/etc/tcmon/tcmon.toml:2:15: unknown thermocouple \"3.1\": "
         "use [thermocouple.\"M.N\"], M 0 to 2, N 1 to 6"},
        {"modules = 3\n[module.\"3\"]\namplifier_gain = 0.5\n[thermocouple.\"3.2\"]\n",
         "/etc/tcmon/tcmon.toml:2:9: [module.\"3\"] is for module 3, which is not read: "
         "modules = 3 reads modules 0 to 2"},
        {"modules = 1\n[thermocouple.\"0.1\"]\n[thermocouple.\"1.2\"]\n[module.\"1\"]\n",
         "/etc/tcmon/tcmon.toml:3:15: unknown thermocouple \"1.2\": "
         "use [thermocouple.\"M.N\"], M 0, N 1 to 6"},
        {"interval_s = 0\n",
         "/etc/tcmon/tcmon.toml:1:14: interval_s must be from 1 to 86400, not 0"},
        {"interval_s = 86401\n",
         "/etc/tcmon/tcmon.toml:1:14: interval_s must be from 1 to 86400, not 86401"},
        {"interval_s = 1.5\n",
         "/etc/tcmon/tcmon.toml:1:14: interval_s must be a whole number of seconds, not a number "
         "with a point"},
        {"modules = 5\n", "/etc/tcmon/tcmon.toml:1:11: modules must be from 1 to 4, not 5"},
        {"modules = 0\n", "/etc/tcmon/tcmon.toml:1:11: modules must be from 1 to 4, not 0"},
        {"modules = 2.0\n",
         "/etc/tcmon/tcmon.toml:1:11: modules must be a whole number, not a number with a point"},
        {"[module.\"4\"]\n",
         "/etc/tcmon/tcmon.toml:1:9: unknown module \"4\": use [module.\"M\"], M 0 to 3"},
        {"[module.\"0\"]\ngain = 1.0\n",
         "/etc/tcmon/tcmon.toml:2:1: unknown key \"gain\" in [module.\"0\"]"},
        {"[module.\"1\"]\namplifier_gain = 0\n",
         "/etc/tcmon/tcmon.toml:2:18: amplifier_gain in [module.\"1\"] must be from 0.01 to 10, "
         "not 0"},
        {"[module.\"1\"]\ncj_scale_mv_per_k = 20.5\n",
         "/etc/tcmon/tcmon.toml:2:21: cj_scale_mv_per_k in [module.\"1\"] must be from 1 to 16, "
         "not 20.5"},
        {"[module.\"0\"]\namplifier_gain = nan\n",
         "/etc/tcmon/tcmon.toml:2:18: amplifier_gain in [module.\"0\"] must be from 0.01 to 10, "
         "not nan"},
        {"[thermocouple.\"0.1\"]\nenabled = 0\n",
         "/etc/tcmon/tcmon.toml:2:11: enabled in [thermocouple.\"0.1\"] must be true or false, "
         "not an integer"},
        // Values of the wrong kind.
        {"thermocouple = 3\n",
         "/etc/tcmon/tcmon.toml:1:16: thermocouple must be tables [thermocouple.\"M.N\"], not "
         "an integer"},
        {"[thermocouple]\n\"0.1\" = 2\n",
         "/etc/tcmon/tcmon.toml:2:9: thermocouple.\"0.1\" must "
         "be a table, not an integer"},
        {"[thermocouple.\"0.1\"]\ngain = \"1.0\"\n",
         "/etc/tcmon/tcmon.toml:2:8: gain in [thermocouple.\"0.1\"] must be a number, not a "
         "string"},
        {"headless = \"yes\"\n",
         "/etc/tcmon/tcmon.toml:1:12: headless must be true or false, not a string"},
        {"count = 10.0\n",
         "/etc/tcmon/tcmon.toml:1:9: count must be a whole number, not a number with a point"},
        {"log = 1\n", "/etc/tcmon/tcmon.toml:1:7: log must be a string, not an integer"},
        {"[thermocouple.\"0.1\"]\ntype = [\"K\"]\n",
         "/etc/tcmon/tcmon.toml:2:8: type in [thermocouple.\"0.1\"] must be a string, not an "
         "array"},
        // Values out of range.
        {"[thermocouple.\"0.1\"]\ngain = 1.2\n",
         "/etc/tcmon/tcmon.toml:2:8: gain in [thermocouple.\"0.1\"] must be from 0.9 to 1.1, "
         "not 1.2"},
        {"[thermocouple.\"0.1\"]\noffset_c = -50.5\n",
         "/etc/tcmon/tcmon.toml:2:12: offset_c in [thermocouple.\"0.1\"] must be from -50 to "
         "50, not -50.5"},
        {"[thermocouple.\"0.1\"]\nhigh_c = nan\n",
         "/etc/tcmon/tcmon.toml:2:10: high_c in [thermocouple.\"0.1\"] must be from -273.15 to "
         "2000, not nan"},
        {"[thermocouple.\"0.1\"]\nlow_c = -300\n",
         "/etc/tcmon/tcmon.toml:2:9: low_c in [thermocouple.\"0.1\"] must be from -273.15 to "
         "2000, not -300"},
        {"[thermocouple.\"0.1\"]\ndeadband_c = -1\n",
         "/etc/tcmon/tcmon.toml:2:14: deadband_c in [thermocouple.\"0.1\"] must be from 0 to "
         "100, not -1"},
        {"[thermocouple.\"0.1\"]\nlow_c = 100\nhigh_c = 100\n",
         "/etc/tcmon/tcmon.toml:2:9: low_c in [thermocouple.\"0.1\"] must be below high_c "
         "(100), not 100"},
        {"[thermocouple.\"0.1\"]\ndelay_s = 86401\n",
         "/etc/tcmon/tcmon.toml:2:11: delay_s in [thermocouple.\"0.1\"] must be from 0 to "
         "86400, not 86401"},
        {"[thermocouple.\"0.1\"]\nseverity = \"Critical\"\n",
         "/etc/tcmon/tcmon.toml:2:12: severity in [thermocouple.\"0.1\"] must be \"warning\" or "
         "\"critical\", not \"Critical\""},
        {"count = 0\n", "/etc/tcmon/tcmon.toml:1:9: count must be from 1 to 1000000000, not 0"},
        {"metrics_interval_s = 0\n",
         "/etc/tcmon/tcmon.toml:1:22: metrics_interval_s must be from 1 to 300, not 0"},
        {"metrics_interval_s = 301\n",
         "/etc/tcmon/tcmon.toml:1:22: metrics_interval_s must be from 1 to 300, not 301"},
        {"metrics_interval_s = 1.5\n",
         "/etc/tcmon/tcmon.toml:1:22: metrics_interval_s must be a whole number, not a number "
         "with a point"},
        {"alarm_command = \"/bin/true\"\n",
         "/etc/tcmon/tcmon.toml:1:17: alarm_command must be a list of strings, an absolute path "
         "first, not a string"},
        {"alarm_command = []\n",
         "/etc/tcmon/tcmon.toml:1:17: alarm_command must be a list of strings, an absolute path "
         "first, 1 to 64 of them"},
        {"alarm_command = [\"lab-notify\", \"--to\"]\n",
         "/etc/tcmon/tcmon.toml:1:18: alarm_command must start with an absolute path, not "
         "\"lab-notify\""},
        {"alarm_command = [\"/bin/echo\", 3]\n",
         "/etc/tcmon/tcmon.toml:1:31: alarm_command's items must be a string, not an integer"},
        {"alarm_command_timeout_s = 0\n",
         "/etc/tcmon/tcmon.toml:1:27: alarm_command_timeout_s must be from 1 to 3600, not 0"},
        {"alarm_command_timeout_s = 3601\n",
         "/etc/tcmon/tcmon.toml:1:27: alarm_command_timeout_s must be from 1 to 3600, not 3601"},
        {"count = 1000000001\n",
         "/etc/tcmon/tcmon.toml:1:9: count must be from 1 to 1000000000, not 1000000001"},
        {"conversion = \"ITS90\"\n",
         "/etc/tcmon/tcmon.toml:1:14: conversion must be \"table\" or \"its90\", not \"ITS90\""},
        {"output = \"xml\"\n",
         "/etc/tcmon/tcmon.toml:1:10: output must be \"csv\" or \"json\", not \"xml\""},
        {"[thermocouple.\"0.1\"]\ntype = \"KJ\"\n",
         "/etc/tcmon/tcmon.toml:2:8: type in [thermocouple.\"0.1\"] must be K, T, E, J, B, N, R or "
         "S, not "
         "\"KJ\""},
        {"name = \"lab 1\"\n",
         "/etc/tcmon/tcmon.toml:1:8: name must be 1 to 64 letters, "
         "digits, _, - and ., not \"lab 1\""},
        // Names: printable ASCII, 1 to 40, shown escaped and cut.
        {"[thermocouple.\"0.1\"]\nname = \"\"\n",
         "/etc/tcmon/tcmon.toml:2:8: name in [thermocouple.\"0.1\"] must be 1 to 40 printable "
         "ASCII characters, not \"\""},
        {"[thermocouple.\"0.1\"]\nname = \"oven\\u001b[2J\"\n",
         "/etc/tcmon/tcmon.toml:2:8: name in [thermocouple.\"0.1\"] must be 1 to 40 printable "
         "ASCII characters, not \"oven\\x1b[2J\""},
        {"[thermocouple.\"0.1\"]\nname = \"four\u00b0C\"\n",
         "/etc/tcmon/tcmon.toml:2:8: name in [thermocouple.\"0.1\"] must be 1 to 40 printable "
         "ASCII characters, not \"four\\xc2\\xb0C\""},
        {"[thermocouple.\"0.1\"]\nname = \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"\n",
         "/etc/tcmon/tcmon.toml:2:8: name in [thermocouple.\"0.1\"] must be 1 to 40 printable "
         "ASCII characters, not \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"..."},
        // Paths: absolute only, for a service's working folder is /.
        {"log = \"tcmon.csv\"\n",
         "/etc/tcmon/tcmon.toml:1:7: log must be an absolute path, not \"tcmon.csv\""},
        {"metrics = \"\"\n",
         "/etc/tcmon/tcmon.toml:1:11: metrics must be an absolute path, not "
         "\"\""},
    };
    // EXPECT lets the loop go on after a failure, so one run shows every row that differs; the
    // streamed text tells which row it was.
    for (const RefusalCase& c : cases) {
        const SetupReading reading = parse_setup_text(c.text, path);
        EXPECT_FALSE(reading.setup) << c.text;
        EXPECT_EQ(reading.refusal, c.refusal) << c.text;
    }
}

// What the parser quotes of the file reaches a terminal: no control byte may pass.
TEST(SetupFile, TheParsersOwnTextIsShownEscaped) {
    const SetupReading reading =
        parse_setup_text("\"\\u001b\\u0007\" = 1\n\"\\u001b\\u0007\" = 2\n", path);
    ASSERT_FALSE(reading.setup);
    // Only the path and line are fixed, as the rest is the parser's wording; what matters here is
    // the check of characters that follows.
    EXPECT_TRUE(reading.refusal.starts_with("/etc/tcmon/tcmon.toml:2:")) << reading.refusal;
    for (const char c : reading.refusal) {
        // Works whether char is signed or not: a byte from 0x80 up is either negative, below the
        // space, or greater than '~'.
        EXPECT_TRUE(c >= ' ' && c <= '~') << reading.refusal;
    }
}

// Covers what read_setup_file adds to the parser: a file that cannot be opened, is of the wrong
// kind or is too large, and the closing of the descriptor on success and refusal alike. The path
// in the rows holds an escape byte, which must appear in a refusal as the four characters \x1b.
TEST(SetupFile, IsReadThroughTheFileSystemAsARegularFile) {
    files::testing::FakeFileSystem files;
    files.files["/etc/tcmon/tcmon.toml"].content = "conversion = \"its90\"\n";
    SetupReading reading = read_setup_file(files, "/etc/tcmon/tcmon.toml");
    // ASSERT, because the next line dereferences the set-up.
    ASSERT_TRUE(reading.setup) << reading.refusal;
    EXPECT_EQ(reading.setup->monitor.conversion, physics::ConversionMode::its90);
    EXPECT_EQ(files.open_descriptors(), 0u);

    const struct {
        std::string_view what;
        // Prepares a new fake for its row. "missing" leaves it empty, so the open finds no such
        // file; open_cues holds the error an open is to fail with.
        std::function<void(files::testing::FakeFileSystem&)> arrange;
        std::string refusal;
    } cases[] = {
        {"missing", [](auto&) {},
         "cannot read the configuration file /x/\\x1b.toml: No such file or directory"},
        {"unreadable", [](auto& fs) { fs.open_cues.push_back(EACCES); },
         "cannot read the configuration file /x/\\x1b.toml: Permission denied"},
        {"a FIFO", [](auto& fs) { fs.files["/x/\x1b.toml"].kind = files::FileKind::fifo; },
         "the configuration file /x/\\x1b.toml is not a regular file"},
        {"too large",
         [](auto& fs) {
             // One byte over the limit, 1048577, is the smallest size refused. Filled with '#',
             // the content is a single TOML comment, so size is the only ground for refusing it.
             fs.files["/x/\x1b.toml"].content = std::string(largest_setup_file_bytes + 1, '#');
         },
         "the configuration file /x/\\x1b.toml is larger than 1 MiB"},
        {"bad inside", [](auto& fs) { fs.files["/x/\x1b.toml"].content = "x = 1\n"; },
         "/x/\\x1b.toml:1:1: unknown key \"x\""},
    };
    files::testing::FakeFileSystem private_file;
    // The same error as in the "unreadable" row, but with a user name passed: only then does the
    // refusal say "as user nobody".
    private_file.open_cues.push_back(EACCES);
    EXPECT_EQ(read_setup_file(private_file, "/etc/tcmon/tcmon.toml", "nobody").refusal,
              "cannot read the configuration file /etc/tcmon/tcmon.toml as user nobody: "
              "Permission denied");
    for (const auto& c : cases) {
        // A new file system for each row, so that a cue or file left by one row cannot affect the
        // next.
        files::testing::FakeFileSystem refusing;
        c.arrange(refusing);
        reading = read_setup_file(refusing, "/x/\x1b.toml");
        EXPECT_FALSE(reading.setup) << c.what;
        EXPECT_EQ(reading.refusal, c.refusal) << c.what;
        // A refusal must not leave the file open, whichever step it came from.
        EXPECT_EQ(refusing.open_descriptors(), 0u) << c.what;
    }
}

}  // namespace
}  // namespace setup
