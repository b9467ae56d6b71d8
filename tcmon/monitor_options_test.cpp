// tcmon's own options: the forms each one takes, the exact reason for each refusal, and the
// arguments it leaves to others.
#include "tcmon/monitor_options.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <map>
#include <set>

#include "files/testing/fake_file_system.h"
#include "program/command_line.h"
#include "program/version.h"

namespace tcmon {
namespace {

using enum physics::ThermocoupleType;
using record::PassOutput;

// Reads the arguments as start-up does, through the command line both programs share, checked
// together; the reason of the first refusal, or "" when all were taken.
std::string read_all(MonitorOptions& options, std::initializer_list<std::string_view> arguments) {
    // Both sorts of reason come back in the one error: what read() puts in refusal for a single
    // option and in together_refusal for a combination.
    return program::parse_command_line(arguments, options.program_options()).error;
}

// Start-up's step after the privilege drop, as run_user: false with error set.
bool open_named_files(MonitorOptions& options, std::string& error, std::string_view run_user = {}) {
    // The plan and the text are thrown away, as the callers look only at the reason, the settings
    // and the opened files. With the default empty run_user a refusal for want of permission names
    // no user.
    program::StartPlan plan;
    std::string text;
    return options.after_drop(run_user, plan, text, error);
}

// Options over a file system that holds nothing: the command line alone.
struct LineOnly {
    // The order matters: options keeps a pointer to files, so files has to be built before it and
    // destroyed after it. A copy of a LineOnly would still point at the first one's files, so each
    // test makes its own.
    files::testing::FakeFileSystem files;
    MonitorOptions options{files};
    const RunSettings& settings() const { return options.settings(); }
};

ThermocoupleTypes all_of(physics::ThermocoupleType type) {
    ThermocoupleTypes types;
    types.set_all(type);
    return types;
}

TEST(MonitorOptions, DefaultsAreTheRunWithoutOptions) {
    // Nothing is read here, not even an empty command line, so these are the values RunSettings is
    // built with, before any merge. With no metrics file and no name there is nothing to take a
    // monitor name from, hence "".
    const LineOnly line;
    const MonitorOptions& options = line.options;
    EXPECT_EQ(options.settings().types, all_of(k));
    EXPECT_EQ(options.settings().conversion, ConversionMode::table);
    EXPECT_EQ(options.settings().log_path, "");
    EXPECT_EQ(options.settings().metrics_path, "");
    EXPECT_EQ(options.settings().monitor_name(), "");
}

TEST(MonitorOptions, TypeForms) {
    ThermocoupleTypes mixed = all_of(j);
    mixed.set_thermocouple(1, 3, k);
    ThermocoupleTypes corners;
    corners.set_thermocouple(0, 1, t);
    corners.set_thermocouple(1, 6, e);
    ThermocoupleTypes furnace = all_of(n);
    furnace.set_thermocouple(0, 2, b);
    furnace.set_thermocouple(1, 4, r);
    struct Case {
        std::string_view argument;
        ThermocoupleTypes types;
    };
    // A bare letter sets all thermocouples and an M.N=X item sets one. Items are taken from left
    // to right: in "1.3=T,J,1.3=K" the J wipes out the T and the last item then sets K, the same
    // result as "J,1.3=K".
    const Case cases[] = {
        {"--type=K", all_of(k)},
        {"--type=T", all_of(t)},
        {"--type=e", all_of(e)},  // either case
        {"--type=J", all_of(j)},
        {"--type=0.1=T,1.6=E", corners},
        {"--type=J,1.3=K", mixed},
        {"--type=1.3=T,J,1.3=K", mixed},  // a later item overrides an earlier one
        {"--type=1.6=T,1.6=E,0.1=t", corners},
        {"--type=B", all_of(b)},
        {"--type=s", all_of(s)},
        {"--type=N,0.2=b,1.4=R", furnace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        LineOnly line;
        MonitorOptions& options = line.options;
        EXPECT_EQ(read_all(options, {c.argument}), "");
        EXPECT_EQ(options.settings().types, c.types);
    }
}

// The conversion is the monitor's for K, T, E and J; B, N, R and S have no table, and the
// record, the metrics and the set-up history say so for each one.
TEST(MonitorOptions, EachThermocouplesConversionFollowsItsType) {
    // Two thermocouples without a table, 0.6 as S and 1.1 as B, sit among ten of type K. With the
    // table conversion they stand out as its90; with its90 all twelve read alike, so only the
    // first round can tell the exception from the rule.
    for (const auto mode : {ConversionMode::table, ConversionMode::its90}) {
        LineOnly line;
        EXPECT_EQ(read_all(line.options, {"--type=K,0.6=S,1.1=b", mode == ConversionMode::table
                                                                      ? "--conversion=table"
                                                                      : "--conversion=its90"}),
                  "");
        const std::string_view own = conversion_name(mode);
        const ConversionSettings settings = line.settings().conversion_settings();
        const record::RecordLabels labels = line.settings().record_labels();
        const std::string history = setup::history_entry_body(line.settings().run_setup());
        EXPECT_EQ(labels.conversion, own);
        EXPECT_TRUE(history.starts_with("conversion = \"" + std::string(own) + "\"\n")) << history;
        for (int module = 0; module < 2; ++module) {
            for (int tc = 1; tc <= 6; ++tc) {
                SCOPED_TRACE(std::to_string(module) + "." + std::to_string(tc));
                const bool no_table = (module == 0 && tc == 6) || (module == 1 && tc == 1);
                const std::string_view expected = no_table ? "its90" : own;
                EXPECT_EQ(conversion_name(settings.of_thermocouple(module, tc)), expected);
                // Labels count thermocouples from 0 while of_thermocouple takes them from 1, so
                // thermocouple 6 of module 0 is at [0][5].
                EXPECT_EQ(labels.conversions[module][tc - 1], expected);
            }
        }
        // The history names a thermocouple's own conversion only where it is not the monitor's.
        int own_conversions = 0;
        // The leading comma keeps the monitor's own line, which starts the history, out of the
        // count. Going on from at + 1 finds the next match and not the same one again. The table
        // round finds 2, for 0.6 and 1.1; the its90 round finds none, as no thermocouple differs
        // from the monitor.
        for (std::size_t at = history.find(", conversion = \"its90\""); at != history.npos;
             at = history.find(", conversion = \"its90\"", at + 1)) {
            ++own_conversions;
        }
        EXPECT_EQ(own_conversions, mode == ConversionMode::table ? 2 : 0);
        EXPECT_EQ(labels.types[0][5], s);
        EXPECT_EQ(line.settings().run_setup().thermocouples[1][0].type, b);
    }
}

TEST(MonitorOptions, OtherOptionsAreKept) {
    LineOnly line;
    MonitorOptions& options = line.options;
    EXPECT_EQ(read_all(options, {"--conversion=its90", "--log=run.csv",
                                 "--metrics=/var/lib/prometheus/node-exporter/tcmon.prom"}),
              "");
    EXPECT_EQ(options.settings().conversion, ConversionMode::its90);
    EXPECT_EQ(options.settings().log_path, "run.csv");
    EXPECT_EQ(options.settings().metrics_path, "/var/lib/prometheus/node-exporter/tcmon.prom");

    LineOnly table_line;
    MonitorOptions& table = table_line.options;
    // Only the first = parts the name from the value, so "--log==x" names the file "=x".
    EXPECT_EQ(read_all(table, {"--conversion=table", "--log==x"}), "");
    EXPECT_EQ(table.settings().conversion, ConversionMode::table);
    EXPECT_EQ(table.settings().log_path, "=x");
}

TEST(MonitorOptions, RefusalsSayWhatIsWrongAndKeepTheTypes) {
    struct Case {
        std::initializer_list<std::string_view> arguments;
        std::string error;
    };
    // In --type, "0.10" is not cut to 1, "01=K" has no dot and so fits neither form, and the comma
    // in "K," leaves an empty item that is refused. For --count, 1000000001 is one over the limit
    // and 99999999999 is more than 32 bits hold. The escape byte comes back spelled out as \x1b,
    // so printing the reason does not send a control code to the terminal.
    const Case cases[] = {
        {{"--type=Q"}, "bad --type item \"Q\": type must be K, T, E, J, B, N, R or S"},
        {{"--type=KT"}, "bad --type item \"KT\": type must be K, T, E, J, B, N, R or S"},
        {{"--type=0.1=A"}, "bad --type item \"0.1=A\": type must be K, T, E, J, B, N, R or S"},
        {{"--type=0.1="}, "bad --type item \"0.1=\": type must be K, T, E, J, B, N, R or S"},
        {{"--type=2.1=K"}, "bad --type item \"2.1=K\": module must be 0 or 1"},
        {{"--type=-1.1=K"}, "bad --type item \"-1.1=K\": module must be 0 or 1"},
        {{"--type=.1=K"}, "bad --type item \".1=K\": module must be 0 or 1"},
        {{"--type=0.0=K"}, "bad --type item \"0.0=K\": thermocouple must be 1 to 6"},
        {{"--type=0.7=K"}, "bad --type item \"0.7=K\": thermocouple must be 1 to 6"},
        {{"--type=0.10=K"}, "bad --type item \"0.10=K\": thermocouple must be 1 to 6"},
        {{"--type=0.1.2=K"}, "bad --type item \"0.1.2=K\": thermocouple must be 1 to 6"},
        {{"--type=01=K"},
         "bad --type item \"01=K\": use X or M.N=X, X one of K, T, E, J, B, N, R, S"},
        {{"--type="}, "bad --type item \"\": use X or M.N=X, X one of K, T, E, J, B, N, R, S"},
        {{"--type=K,"}, "bad --type item \"\": use X or M.N=X, X one of K, T, E, J, B, N, R, S"},
        {{"--type=0.1=T,\x1b[2J"},
         "bad --type item \"\\x1b[2J\": type must be K, T, E, J, B, N, R or S"},
        {{"--type"}, "--type needs a value: --type=X or --type=M.N=X,..."},
        {{"--type=T", "--type=J"}, "--type given more than once"},
        {{"--conversion=ITS90"}, "unknown conversion \"ITS90\": use table or its90"},
        {{"--conversion="}, "unknown conversion \"\": use table or its90"},
        {{"--conversion"}, "--conversion needs a value: --conversion=table|its90"},
        {{"--conversion=its90", "--conversion=its90"}, "--conversion given more than once"},
        {{"--log="}, "--log needs a file name: --log=FILE"},
        {{"--log"}, "--log needs a value: --log=FILE"},
        {{"--log=a", "--log=b"}, "--log given more than once"},
        {{"--metrics="}, "--metrics needs a file name: --metrics=FILE"},
        {{"--metrics=a", "--metrics=a"}, "--metrics given more than once"},
        {{"--headless", "--headless"}, "--headless given more than once"},
        {{"--count"}, "--count needs a value: --count=N"},
        {{"--count=0"}, "bad --count \"0\": use a whole number of passes from 1 to 1000000000"},
        {{"--count=1000000001"},
         "bad --count \"1000000001\": use a whole number of passes from 1 to 1000000000"},
        {{"--count=99999999999"},
         "bad --count \"99999999999\": use a whole number of passes from 1 to 1000000000"},
        {{"--count=+5"}, "bad --count \"+5\": use a whole number of passes from 1 to 1000000000"},
        {{"--count=5s"}, "bad --count \"5s\": use a whole number of passes from 1 to 1000000000"},
        {{"--count="}, "bad --count \"\": use a whole number of passes from 1 to 1000000000"},
        {{"--count=2", "--count=2"}, "--count given more than once"},
        {{"--interval"}, "--interval needs a value: --interval=SECONDS"},
        {{"--interval=0"}, "bad --interval \"0\": use a whole number of seconds from 1 to 86400"},
        {{"--interval=86401"},
         "bad --interval \"86401\": use a whole number of seconds from 1 to 86400"},
        {{"--interval=1.5"},
         "bad --interval \"1.5\": use a whole number of seconds from 1 to 86400"},
        {{"--interval=-1"}, "bad --interval \"-1\": use a whole number of seconds from 1 to 86400"},
        {{"--interval=1", "--interval=2"}, "--interval given more than once"},
        {{"--type=J,1.2=T,3.1=K"}, "bad --type item \"3.1=K\": module must be 0 or 1"},
        {{"--metrics-interval"}, "--metrics-interval needs a value: --metrics-interval=SECONDS"},
        {{"--metrics-interval=0"},
         "bad --metrics-interval \"0\": use a whole number of seconds from 1 to 300"},
        {{"--metrics-interval=301"},
         "bad --metrics-interval \"301\": use a whole number of seconds from 1 to 300"},
        {{"--metrics-interval=1.5"},
         "bad --metrics-interval \"1.5\": use a whole number of seconds from 1 to 300"},
        {{"--metrics-interval=5", "--metrics-interval=5"},
         "--metrics-interval given more than once"},
        {{"--output"}, "--output needs a value: --output=csv|json"},
        {{"--output=xml"}, "unknown output \"xml\": use csv or json"},
        {{"--output=CSV"}, "unknown output \"CSV\": use csv or json"},
        {{"--output=csv", "--output=json"}, "--output given more than once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        LineOnly line;
        MonitorOptions& options = line.options;
        EXPECT_EQ(read_all(options, c.arguments), c.error);
    }
}

TEST(MonitorOptions, RunsForScriptsAndTheirPairings) {
    const struct {
        std::initializer_list<std::string_view> arguments;
        bool headless;
        std::optional<std::uint64_t> count;
        PassOutput output;
        std::string together_error;  // why they do not go together, "" when they do
    } cases[] = {
        {{"--count=1"}, false, 1, PassOutput::none, ""},
        {{"--count=1000000000"}, false, 1'000'000'000, PassOutput::none, ""},
        {{"--headless", "--log=a.csv"}, true, std::nullopt, PassOutput::none, ""},
        {{"--metrics=a.prom", "--headless"}, true, std::nullopt, PassOutput::none, ""},
        {{"--headless", "--output=json", "--count=3"}, true, 3, PassOutput::json, ""},
        {{"--headless", "--output=csv"}, true, std::nullopt, PassOutput::csv, ""},
        {{"--headless"},
         true,
         std::nullopt,
         PassOutput::none,
         "--headless needs something to write to: --log, --metrics or --output"},
        {{"--headless", "--count=5"},
         true,
         5,
         PassOutput::none,
         "--headless needs something to write to: --log, --metrics or --output"},
        {{"--output=csv", "--log=a.csv"},
         false,
         std::nullopt,
         PassOutput::csv,
         "--output needs --headless: the screen run shows its passes on the screen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.arguments.begin());
        LineOnly line;
        MonitorOptions& options = line.options;
        // The settings of a refused case are checked as well: read() stores the merged settings
        // before it looks at how the options go together, so they are there to read after a
        // refusal of this sort. --count gives a run nothing to write to, which is why "--headless
        // --count=5" is still refused.
        EXPECT_EQ(read_all(options, c.arguments), c.together_error);
        EXPECT_EQ(options.settings().headless, c.headless);
        EXPECT_EQ(options.settings().pass_count, c.count);
        EXPECT_EQ(options.settings().pass_output, c.output);
    }
}

TEST(MonitorOptions, MonitorNameFromNameOrMetricsFile) {
    const std::string longest(64, 'x');
    const std::string longest_name = "--name=" + longest;
    struct Case {
        std::initializer_list<std::string_view> arguments;
        std::string monitor;
    };
    // --name comes before the metrics file's name, and of that only the last part of the path
    // counts, less one ".prom": "a.prom.prom" gives "a.prom". A file name that would be refused,
    // such as "a b.prom", passes once --name is given, because the name is then not taken from it.
    const Case cases[] = {
        {{"--metrics=/var/lib/prometheus/node-exporter/tcmon.prom"}, "tcmon"},
        {{"--metrics=furnace-2.east_wing.prom"}, "furnace-2.east_wing"},
        {{"--metrics=a.prom.prom"}, "a.prom"},   // only the ending goes
        {{"--metrics=metrics/ovenA"}, "ovenA"},  // no ending to take off
        {{"--metrics=x y/kiln.prom"}, "kiln"},   // the folder plays no part
        {{"--name=Kiln_3-b.2", "--metrics=x.prom"}, "Kiln_3-b.2"},
        {{"--metrics=a b.prom", "--name=ab"}, "ab"},  // --name spares an odd file name
        {{"--metrics=t.prom", longest_name}, longest},
        {{"--log=a.csv"}, ""},  // no metrics, no name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.monitor);
        LineOnly line;
        MonitorOptions& options = line.options;
        EXPECT_EQ(read_all(options, c.arguments), "");
        EXPECT_EQ(options.settings().monitor_name(), c.monitor);
        EXPECT_EQ(options.settings().record_labels().monitor, c.monitor);
    }
}

TEST(MonitorOptions, MonitorNameRefusals) {
    // One character over the limit of 64. The reason quotes 40 characters and puts the dots after
    // the closing quote, so a long argument cannot fill the line.
    const std::string too_long = "--name=" + std::string(65, 'x');
    const std::string too_long_file = "--metrics=" + std::string(65, 'y') + ".prom";
    const std::string name_form = ": use 1 to 64 letters, digits, _, - and .";
    const std::string file_form =
        " is no monitor name (1 to 64 letters, digits, _, - and .): give one with --name=NAME";
    struct Case {
        std::initializer_list<std::string_view> arguments;
        std::string error;
    };
    // A name that cannot be used is refused in two wordings, by where it came from: a bad --name
    // is answered with the form it must have, a bad metrics file name with the advice to give
    // --name. --name without --metrics is refused too, even beside --log. Bytes outside ASCII are
    // shown one by one, so the two bytes of one letter read \xc3\xa4.
    const Case cases[] = {
        {{"--metrics=a.prom", "--name="}, "bad --name \"\"" + name_form},
        {{"--metrics=a.prom", too_long},
         "bad --name \"" + std::string(40, 'x') + "\"..." + name_form},
        {{"--name=oven 1", "--metrics=a.prom"}, "bad --name \"oven 1\"" + name_form},
        {{"--name=a/b", "--metrics=a.prom"}, "bad --name \"a/b\"" + name_form},
        {{"--name=a\"b", "--metrics=a.prom"}, "bad --name \"a\\\"b\"" + name_form},
        {{"--name=\xc3\xa4", "--metrics=a.prom"}, "bad --name \"\\xc3\\xa4\"" + name_form},
        {{"--name"}, "--name needs a value: --name=NAME"},
        {{"--name=a", "--name=a", "--metrics=a.prom"}, "--name given more than once"},
        {{"--name=a"}, "--name names the monitor in the metrics: give --metrics=FILE too"},
        {{"--log=l.csv", "--name=a"},
         "--name names the monitor in the metrics: give --metrics=FILE too"},
        {{"--metrics=oven 1.prom"}, "the metrics file name \"oven 1\"" + file_form},
        {{"--metrics=.prom"}, "the metrics file name \"\"" + file_form},
        {{too_long_file}, "the metrics file name \"" + std::string(40, 'y') + "\"..." + file_form},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        LineOnly line;
        MonitorOptions& options = line.options;
        EXPECT_EQ(read_all(options, c.arguments), c.error);
    }
}

TEST(MonitorOptions, ARefusedTypeListSetsNoneOfItsItems) {
    LineOnly line;
    MonitorOptions& options = line.options;
    // J and 0.1=T are good items, and only the third is bad. read() returns before it stores
    // anything when an option is refused, so the types are still K throughout, not J with a T.
    EXPECT_EQ(read_all(options, {"--type=J,0.1=T,0.9=K"}),
              "bad --type item \"0.9=K\": thermocouple must be 1 to 6");
    EXPECT_EQ(options.settings().types, all_of(k));
}

TEST(MonitorOptions, ArgumentsOfOthersAreNotRead) {
    // Each string is a command line of its own. A longer name, a name run together with its value,
    // a shortened name and a single dash are refused as unknown, not taken as the nearest option.
    for (std::string_view argument :
         {"--address=797", "--types=K", "--typeK", "--logs=x", "--met=x", "-t", "K"}) {
        SCOPED_TRACE(argument);
        LineOnly line;
        EXPECT_EQ(read_all(line.options, {argument}),
                  "unknown argument \"" + std::string(argument) + "\"");
    }
}

TEST(MonitorOptions, EveryOptionTheCommandLineKnowsIsRead) {
    // One accepted argument list per option: an option added to the list of names without its
    // reading is refused here.
    const std::map<std::string_view, std::vector<std::string_view>> accepted = {
        {"--type", {"--type", "J"}},
        {"--conversion", {"--conversion", "its90"}},
        {"--log", {"--log", "a.csv"}},
        {"--metrics", {"--metrics", "a.prom"}},
        {"--metrics-interval", {"--metrics-interval", "30", "--metrics=a.prom"}},
        {"--name", {"--name", "kiln", "--metrics=a.prom"}},
        {"--headless", {"--headless", "--log=a.csv"}},
        {"--count", {"--count", "2"}},
        {"--interval", {"--interval", "300"}},
        {"--output", {"--output", "csv", "--headless"}},
        {"--config", {"--config", "/lab/tcmon.toml"}},
        {"--check", {"--check"}},
        {"--test-alarm", {"--test-alarm", "--config=/lab/tcmon.toml"}},
    };
    // The equal sizes and the lookup below tie the two lists together: a new option without an
    // entry here fails, and so does an entry whose option is gone. Options that need another, such
    // as --name, bring it along, because the command line is also checked as a whole.
    const program::ProgramOptions texts = monitor_option_texts();
    ASSERT_EQ(texts.options.size(), accepted.size());
    for (const program::OptionForm& option : texts.options) {
        SCOPED_TRACE(option.name);
        ASSERT_TRUE(accepted.contains(option.name));
        LineOnly line;
        EXPECT_EQ(
            program::parse_command_line(accepted.at(option.name), line.options.program_options())
                .error,
            "");
    }
}

TEST(ThermocoupleTypes, InputsNumberedPastTheColdJunction) {
    ThermocoupleTypes types;
    types.set_thermocouple(1, 2, t);  // input 2
    types.set_thermocouple(1, 3, e);  // input 4, the first above the cold junction
    types.set_thermocouple(0, 6, j);  // input 7
    const physics::ThermocoupleType module_1[] = {k, t, e, k, k, k};
    // Input 3 is left out: it is the cold junction's place, not a thermocouple's.
    for (int input : {1, 2, 4, 5, 6, 7}) {
        SCOPED_TRACE(input);
        // Inputs 1 and 2 are thermocouples 1 and 2, and those from 4 up are one number ahead of
        // theirs. The array counts from 0, so input 2 gives index 1 (T), input 4 gives index 2 (E)
        // and input 7 gives index 5.
        EXPECT_EQ(types.of_input(1, input), module_1[input < 3 ? input - 1 : input - 2]);
        EXPECT_EQ(types.of_input(0, input), input == 7 ? j : k);
    }
}

}  // namespace
}  // namespace tcmon

namespace tcmon {
namespace {

// The record's files at start, through the fake file system: what is kept for the run, and
// the one-line refusals, with nothing left open after one.
class NamedFilesTest : public ::testing::Test {
  protected:
    files::testing::FakeFileSystem files;
    // Tests that run several set-ups assign a new MonitorOptions to this member, which drops the
    // settings of the last one, while files goes on with its contents and its list of calls.
    MonitorOptions options{files};
    std::string error;
};

TEST_F(NamedFilesTest, NoFileNamedOpensNothing) {
    EXPECT_TRUE(open_named_files(options, error));
    EXPECT_FALSE(options.settings().has_work_without_terminal());
    EXPECT_EQ(files.calls, std::vector<std::string>{});
    EXPECT_FALSE(files.file_size_signal_ignored);
}

TEST_F(NamedFilesTest, TheLogAndTheMetricsFolderAreReadyForTheRun) {
    ASSERT_EQ(read_all(options, {"--log=run/log.csv", "--metrics=m/tcmon.prom", "--type=J,1.6=T",
                                 "--conversion=its90"}),
              "");
    ASSERT_TRUE(open_named_files(options, error)) << error;
    EXPECT_TRUE(options.settings().has_work_without_terminal());
    ASSERT_TRUE(options.files().log.has_value());
    EXPECT_EQ(options.files().log->lead, record::LogLead::header);  // a new file gets the header
    ASSERT_TRUE(options.files().metrics.has_value());
    EXPECT_EQ(options.files().metrics->path, "m/tcmon.prom");
    EXPECT_EQ(options.files().metrics->interval, record::default_metrics_interval);
    // A file of this name is made, closed and removed at start. It shows then, and not at the
    // first write of the metrics, whether the folder takes new files.
    const std::string temporary = "m/.tcmon.prom.0000000000000001.tmp";
    // The log's lock first, then the log and its set-up history, each looked for and then
    // made new: the history gets this run's set-up as its first entry.
    const std::vector<std::string> calls{"open(run/.log.csv.lock)",
                                         "lock(3)",
                                         "open(run/log.csv)",
                                         "open(run/log.csv)",
                                         "open(run/log.csv.setup)",
                                         "open(run/log.csv.setup)",
                                         "open(" + temporary + ")",
                                         "close(6)",
                                         "unlink(" + temporary + ")",
                                         "open(m/.tcmon.prom.lock)",
                                         "lock(7)"};
    // The whole list is compared, so the order is part of what is checked: the log's lock is held
    // before the log is opened, and the metrics' lock comes last. An open added or left out also
    // shifts the descriptors in the calls after it.
    EXPECT_EQ(files.calls, calls);
    EXPECT_TRUE(files.file_size_signal_ignored);
    // The fake numbers descriptors from 3 and does not give out 6 again after its close: 3 is the
    // log's lock, 4 the log, 5 the history, 6 the temporary file and 7 the metrics' lock. Both
    // locks are kept open in the run's files, as closing a descriptor would give its lock up.
    EXPECT_EQ(options.files().log->lock_fd, 3);
    EXPECT_EQ(options.files().metrics->lock_fd, 7);
    // Open to its owner alone, so another ordinary user cannot open it and take its lock.
    EXPECT_EQ(files.files["run/.log.csv.lock"].mode_bits, 0600u);
    ASSERT_TRUE(options.files().setup_history.has_value());
    EXPECT_EQ(options.files().setup_history->entry,
              setup::history_entry_body(options.settings().run_setup()));

    const record::RecordLabels labels = options.settings().record_labels();
    EXPECT_EQ(labels.monitor, "tcmon");
    EXPECT_EQ(labels.version, program::release_version);
    EXPECT_EQ(labels.conversion, "its90");
    EXPECT_EQ(labels.types[0][0], j);
    EXPECT_EQ(labels.types[1][4], j);
    EXPECT_EQ(labels.types[1][5], t);
}

TEST_F(NamedFilesTest, RefusalsSayWhyAndLeaveNothingOpen) {
    struct Case {
        std::initializer_list<std::string_view> arguments;
        // One errno for each open in turn, 0 to let it go through. A run with a new log opens its
        // lock, the log twice and the history twice, so the fourth cue meets the history and the
        // sixth the metrics' temporary file. A single cue meets the lock file, and the reason
        // still names the log.
        std::deque<int> open_cues;
        std::string existing_log;
        std::string error;
        // Files another monitor or the lab left, set up before the files are opened.
        std::function<void(files::testing::FakeFileSystem&)> meanwhile = {};
        std::string run_user = {};  // as start-up notes it after the privilege drop
    };
    auto held_by_another = [](const char* path) {
        return [path](files::testing::FakeFileSystem& fs) {
            // fd is dropped without a close, so the fake goes on holding the lock, as another
            // running monitor would.
            int fd = -1;
            fs.open(path, files::OpenMode::lock_existing_or_new, 0644, fd);
            fs.lock(fd);
            fs.calls.clear();
        };
    };
    // 61 characters with the slash: the reason shows 40 of them, the slash and 39 letters, and
    // then the dots.
    const std::string long_log = "--log=/" + std::string(60, 'a');
    // EACCES with a run user adds "as user lab" to the reason; EACCES without one does not, and
    // ENOENT does not even with one. Cases without cues are refused for what is found: a folder,
    // one file under two names, a first line that is not the header, another's lock or another's
    // ownership.
    const Case cases[] = {
        {{"--log=log.csv"}, {EACCES}, "", "cannot open the log log.csv: Permission denied"},
        // Refused for want of permission after the privilege drop: the user is named.
        {{"--log=/x/y.csv"},
         {EACCES},
         "",
         "cannot open the log /x/y.csv as user nobody: Permission denied",
         [](auto&) {},
         "nobody"},
        {{"--log=/x/y.csv"},
         {ENOENT},
         "",
         "cannot open the log /x/y.csv: No such file or directory",
         [](auto&) {},
         "nobody"},
        {{"--log=log.csv", "--metrics=/ro/t.prom"},
         {0, 0, 0, 0, 0, EACCES},
         "",
         "cannot write in the folder of the metrics file /ro/t.prom as user lab: Permission "
         "denied",
         [](auto&) {},
         "lab"},
        {{"--log=log.csv"},
         {},
         "date,temperature\n",
         "the log log.csv has another first line than the header of this log"},
        {{"--log=log.csv", "--metrics=/ro/t.prom"},
         {0, 0, 0, 0, 0, EROFS},
         "",
         "cannot write in the folder of the metrics file /ro/t.prom: Read-only file system"},
        {{"--log=log.csv"},
         {0, 0, 0, EROFS},
         "",
         "cannot open the set-up history log.csv.setup: Read-only file system"},
        {{"--log=/l/log.csv"},
         {0, 0, 0, EACCES},
         "",
         "cannot open the set-up history /l/log.csv.setup as user lab: Permission denied",
         [](auto&) {},
         "lab"},
        {{"--metrics=."},
         {},
         "",
         "the metrics file . is a folder: name a file in it",
         [](auto& fs) { fs.files["."].kind = files::FileKind::directory; }},
        {{"--metrics=sub/"}, {}, "", "the metrics file sub/ is a folder: name a file in it"},
        {{"--log=a.csv", "--metrics=./a.csv"},
         {},
         "",
         "--log and --metrics name the same file ./a.csv",
         [](auto& fs) { fs.files["./a.csv"].inode = fs.files["a.csv"].inode = 7; }},
        {{"--log=log.csv"},
         {},
         "",
         "the log log.csv is already being written by another monitor",
         held_by_another(".log.csv.lock")},
        // Every file the run writes is its own: none written over with another's text.
        {{"--log=a.csv", "--metrics=a.csv.setup"},
         {},
         "",
         "the set-up history of --log and --metrics name the same file a.csv.setup"},
        {{"--log=.m.prom.lock", "--metrics=m.prom"},
         {},
         "",
         "--log and the lock file of --metrics name the same file .m.prom.lock"},
        {{"--log=d/a.csv", "--metrics=e/a.csv"},
         {},
         "",
         "--log and --metrics name the same file e/a.csv",
         [](auto& fs) {
             // Neither a.csv exists yet, so they have no inodes to compare; the folders do. d and
             // e share inode 77, and the same file name in one folder is one file.
             fs.files["d"] = {"", 0755, files::FileKind::directory};
             fs.files["d"].inode = 77;
             fs.files["e"] = fs.files["d"];  // one folder by two names
         }},
        // A record file of another user's is neither appended to nor replaced.
        {{"--log=log.csv"},
         {},
         "",
         "the log log.csv belongs to user root, not to the run's user lab",
         [](auto& fs) { fs.files["log.csv"].owner = 0; }},
        {{"--log=log.csv"},
         {},
         "",
         "the lock file .log.csv.lock belongs to user 4321, not to the run's user lab",
         [](auto& fs) { fs.files[".log.csv.lock"].owner = 4321; }},
        {{"--metrics=m/t.prom"},
         {},
         "",
         "the metrics file m/t.prom belongs to user root, not to the run's user lab",
         [](auto& fs) { fs.files["m/t.prom"].owner = 0; }},
        {{"--log=log.csv", "--metrics=m/t.prom"},
         {},
         "",
         "the metrics file m/t.prom is already being written by another monitor (it holds "
         "m/.t.prom.lock)",
         held_by_another("m/.t.prom.lock")},
        {{"--log=/x/\x1b]0;pwned\a.csv"},
         {ENOENT},
         "",
         "cannot open the log /x/\\x1b]0;pwned\\x07.csv: No such file or directory"},
        {{long_log},
         {ENOENT},
         "",
         "cannot open the log /" + std::string(39, 'a') + "...: No such file or directory"},
    };
    for (const auto& c : cases) {
        files::testing::FakeFileSystem case_files;
        case_files.open_cues = c.open_cues;
        if (!c.existing_log.empty()) {
            case_files.files["log.csv"].content = c.existing_log;
        }
        if (c.meanwhile) {
            c.meanwhile(case_files);
        }
        // Counted after meanwhile, whose lock may hold a descriptor open: the start must close
        // what it opened and leave that one, so the count has to come back to this and not to 0.
        const std::size_t open_before = case_files.open_descriptors();
        std::set<std::string> there_before;
        for (const auto& [path, file] : case_files.files) {
            there_before.insert(path);
        }
        MonitorOptions case_options(case_files);
        ASSERT_EQ(read_all(case_options, c.arguments), "");
        std::string reason;
        EXPECT_FALSE(open_named_files(case_options, reason, c.run_user));
        EXPECT_EQ(reason, c.error);
        // after_drop stores the opened files only when all of them opened, so a log opened before
        // the metrics failed is not kept either.
        EXPECT_FALSE(case_options.files().log.has_value());
        EXPECT_FALSE(case_options.files().metrics.has_value());
        EXPECT_EQ(case_files.open_descriptors(), open_before) << c.error;  // all closed again
        // A log or a history this start made is removed again; a lock file stays.
        for (const auto& [path, file] : case_files.files) {
            // A lock file is left even if this start made it. Were it removed, one monitor could
            // hold the lock on the removed file while the next makes a new one of the same name
            // and locks that.
            EXPECT_TRUE(there_before.count(path) != 0 || path.ends_with(".lock"))
                << c.error << ": " << path << " left behind";
        }
    }
}

// A reader of the record may lock what it reads: that holds no monitor off. Only the lock
// file, which no reader can open, keeps a second monitor out.
TEST_F(NamedFilesTest, AReadersLockOnTheLogOrItsHistoryHoldsNoMonitorOff) {
    // Both files are made here and locked through descriptors that stay open, so the locks still
    // stand when the run opens the same paths. The run's own lock is on .log.csv.lock, which
    // nobody holds.
    for (const char* path : {"log.csv", "log.csv.setup"}) {
        int fd = -1;
        files.open(path, files::OpenMode::lock_existing_or_new, 0644, fd);
        files.lock(fd);
    }
    ASSERT_EQ(read_all(options, {"--log=log.csv"}), "");
    EXPECT_TRUE(open_named_files(options, error)) << error;
}

// The set-up file under the command line: what each side gives once the file is read.
class SetupFileTest : public NamedFilesTest {
  protected:
    // Reads the arguments and then the file (path /lab/tcmon.toml) as start-up does; the
    // refusal of either, or "".
    std::string merge(std::string_view file_text, std::initializer_list<std::string_view> args) {
        // Sets only the text: mode and owner stay as a test has set them before the call, or as an
        // earlier case left them.
        files.files["/lab/tcmon.toml"].content = std::string(file_text);
        if (std::string refusal = read_all(options, args); !refusal.empty()) {
            return refusal;
        }
        std::string reason;
        open_named_files(options, reason);
        return reason;
    }
};

// The keys for the whole run have to stand above the first table header: in TOML a key belongs to
// the table last opened, and below [thermocouple."1.3"] they would be read as that thermocouple's.
constexpr std::string_view lab_file = R"(
conversion = "its90"
log = "/lab/lab.csv"
metrics = "/lab/lab-1.prom"
name = "furnace-hall"
metrics_interval_s = 30
count = 5

[thermocouple."1.3"]
name = "furnace zone 1"
type = "J"
gain = 1.002
offset_c = -0.4
high_c = 750.0

[thermocouple."0.2"]
type = "T"
)";

TEST_F(SetupFileTest, TheFileGivesWhatTheCommandLineDoesNot) {
    ASSERT_EQ(merge(lab_file, {"--config=/lab/tcmon.toml"}), "");
    EXPECT_EQ(options.settings().conversion, ConversionMode::its90);
    EXPECT_EQ(options.settings().log_path, "/lab/lab.csv");
    EXPECT_EQ(options.settings().metrics_path, "/lab/lab-1.prom");
    EXPECT_EQ(options.settings().monitor_name(), "furnace-hall");
    EXPECT_EQ(options.settings().pass_count, 5u);
    EXPECT_FALSE(options.settings().headless);
    ThermocoupleTypes types;
    types.set_thermocouple(1, 3, j);
    types.set_thermocouple(0, 2, t);
    EXPECT_EQ(options.settings().types, types);
    // An ASSERT, as the lines below follow the pointer. The arrays count thermocouples from 0, so
    // 1.3 is at [1][2].
    ASSERT_NE(options.settings().thermocouple_setups(), nullptr);
    EXPECT_EQ((*options.settings().thermocouple_setups())[1][2].name, "furnace zone 1");
    EXPECT_EQ((*options.settings().thermocouple_setups())[1][2].high_c, 750.0);
    // The record opens at the file's paths, and the labels carry its names and limits.
    EXPECT_TRUE(options.files().log.has_value());
    ASSERT_TRUE(options.files().metrics.has_value());
    EXPECT_EQ(options.files().metrics->interval, std::chrono::seconds(30));
    const record::RecordLabels labels = options.settings().record_labels();
    EXPECT_EQ(labels.names[1][2], "furnace zone 1");
    EXPECT_EQ(labels.high_c[1][2], 750.0);
    EXPECT_EQ(labels.monitor, "furnace-hall");
    EXPECT_EQ(labels.types[0][1], t);
}

TEST_F(SetupFileTest, AnOptionGivenWinsAndTypeItemByItem) {
    // Each option here meets a key in the file but --headless, which the file leaves out. --type
    // works by item and not as one value, so 1.3 is the command line's E while 0.2 keeps the
    // file's T.
    ASSERT_EQ(merge(lab_file, {"--config=/lab/tcmon.toml", "--conversion=table",
                               "--log=/other/run.csv", "--metrics=/other/kiln.prom", "--type=1.3=E",
                               "--count=2", "--headless", "--metrics-interval=300"}),
              "");
    ASSERT_TRUE(options.files().metrics.has_value());
    EXPECT_EQ(options.files().metrics->interval, std::chrono::seconds(300));
    EXPECT_EQ(options.settings().conversion, ConversionMode::table);
    EXPECT_EQ(options.settings().log_path, "/other/run.csv");
    EXPECT_EQ(options.settings().metrics_path, "/other/kiln.prom");
    // --metrics=/other/kiln.prom would by itself name the monitor "kiln". A name given outright,
    // on the command line or in the file, comes before one taken from a file name.
    EXPECT_EQ(options.settings().monitor_name(), "furnace-hall")
        << "the file's name over the file's default";
    EXPECT_EQ(options.settings().pass_count, 2u);
    EXPECT_TRUE(options.settings().headless);
    EXPECT_EQ(options.settings().types.of_thermocouple(1, 3), e);  // the command line's item
    EXPECT_EQ(options.settings().types.of_thermocouple(0, 2),
              t);  // the file's, not named on the line
    EXPECT_EQ(options.settings().types.of_thermocouple(0, 1), k);

    // --type=X sets every one, the file's too; --name wins over the file's name.
    options = MonitorOptions(files);
    ASSERT_EQ(merge(lab_file, {"--config=/lab/tcmon.toml", "--type=K", "--name=kiln"}), "");
    // A bare letter covers all thermocouples, so the file's J for 1.3 and T for 0.2 are both gone
    // and the types equal a default ThermocoupleTypes.
    EXPECT_EQ(options.settings().types, ThermocoupleTypes{});
    EXPECT_EQ(options.settings().monitor_name(), "kiln");
    // The correction and limits stay the file's whatever the type.
    EXPECT_EQ((*options.settings().thermocouple_setups())[1][2].gain, 1.002);
}

TEST_F(SetupFileTest, ASetUpThatCannotRunIsRefusedOnceTheFileIsRead) {
    // The reasons are worded for where the setting came from: with a file they begin with its path
    // and say headless, output or name, as the keys are written; without one they say --headless.
    // The unknown key is refused while the file is read, which is why it alone has a line and
    // column here. The last case has no --config, so its refusal comes from read_all and the file
    // is not opened.
    const struct {
        std::string_view file_text;
        std::initializer_list<std::string_view> args;
        std::string refusal;
    } cases[] = {
        {"headless = true\n",
         {"--config=/lab/tcmon.toml"},
         "/lab/tcmon.toml: headless needs something to write to: log, metrics or output"},
        {"output = \"json\"\n",
         {"--config=/lab/tcmon.toml"},
         "/lab/tcmon.toml: output needs headless: the screen run shows its passes on the screen"},
        {"name = \"kiln\"\n",
         {"--config=/lab/tcmon.toml"},
         "/lab/tcmon.toml: name names the monitor in the metrics: give metrics too"},
        {"metrics = \"/lab/two words.prom\"\n",
         {"--config=/lab/tcmon.toml"},
         "/lab/tcmon.toml: the metrics file name \"two words\" is no monitor name (1 to 64 "
         "letters, digits, _, - and .): give one with name"},
        {"gain = 1\n", {"--config=/lab/tcmon.toml"}, "/lab/tcmon.toml:1:1: unknown key \"gain\""},
        // Without a file, the command line alone is checked as before, exit 2.
        {"",
         {"--headless"},
         "--headless needs something to write to: --log, --metrics or --output"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        options = MonitorOptions(files);
        EXPECT_EQ(merge(c.file_text, c.args), c.refusal);
        EXPECT_FALSE(options.files().log.has_value());
        EXPECT_EQ(files.open_descriptors(), 0u);
    }
    // What the file may give waits for it: the command line alone passes.
    MonitorOptions later(files);
    // Without --config both would be refused: --headless has nothing to write to and --name has no
    // --metrics. With it, read() leaves the check to after_drop, because the file may still give a
    // log or a metrics file; this test stops before that step.
    EXPECT_EQ(read_all(later, {"--config=/lab/tcmon.toml", "--headless", "--name=kiln"}), "");
}

TEST_F(SetupFileTest, TheInstallationAndTheIntervalComeFromTheFileAndTypeItemsFollowIt) {
    // The modules a --type item may name follow from the file, so the item can be judged only once
    // the file is read. modules = 3 allows 0 to 2; modules = 1 allows only 0 and refuses 1.1,
    // which the default of two would take.
    const struct {
        std::string_view file_text;
        std::initializer_list<std::string_view> args;
        std::string refusal;
    } cases[] = {
        {"modules = 3\n",
         {"--config=/lab/tcmon.toml", "--type=3.1=K"},
         "bad --type item \"3.1=K\": module must be 0 to 2"},
        {"modules = 4\n",
         {"--config=/lab/tcmon.toml", "--type=4.1=K"},
         "bad --type item \"4.1=K\": module must be 0 to 3"},
        {"modules = 1\n",
         {"--config=/lab/tcmon.toml", "--type=1.1=K"},
         "bad --type item \"1.1=K\": module must be 0"},
        {"modules = 4\ninterval_s = 300\n[module.\"3\"]\namplifier_gain = 0.4\n",
         {"--config=/lab/tcmon.toml", "--type=3.6=J,0.1=T"},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        options = MonitorOptions(files);
        EXPECT_EQ(merge(c.file_text, c.args), c.refusal);
    }
    // options still holds the last case, the only one that was accepted, so that case has to stay
    // last.
    const RunSettings& settings = options.settings();
    EXPECT_EQ(settings.module_count, 4);
    EXPECT_EQ(settings.types.of_thermocouple(3, 6), j);
    EXPECT_EQ(settings.types.of_thermocouple(0, 1), t);
    EXPECT_EQ(settings.run_setup().modules, 4);
    EXPECT_EQ(settings.interval_s, 300);
    EXPECT_EQ(settings.record_labels().interval_s, 300);
    EXPECT_EQ(settings.conversion_settings().amplifiers[3].amplifier_gain, 0.4f);
    EXPECT_NE(check_text(settings).find("interval_s = 300\nmodules = 4\n"), std::string::npos);
    // The command line's interval wins.
    options = MonitorOptions(files);
    ASSERT_EQ(merge("interval_s = 300\n", {"--config=/lab/tcmon.toml", "--interval=5"}), "");
    EXPECT_EQ(options.settings().interval_s, 5);
}

TEST_F(SetupFileTest, AReloadLaysTheCommandLineOverTheNewFileAndKeepsWhatNeedsARestart) {
    ASSERT_EQ(merge(lab_file, {"--config=/lab/tcmon.toml", "--type=1.3=E", "--conversion=table"}),
              "");
    // A reference, so the lines below see what reload() does to the settings in place. The log's
    // path is copied, as through the reference the new value would be compared with itself.
    const RunSettings& settings = options.settings();
    const std::string log_before = settings.log_path;
    // The new file changes keys of both sorts. log and modules need a restart and are reported in
    // not_taken; metrics, name and count are as before and so are not reported. The interval, the
    // thermocouples and the amplifier gain are taken at once.
    files.files["/lab/tcmon.toml"].content =
        "conversion = \"its90\"\nlog = \"/lab/other.csv\"\nmetrics = \"/lab/lab-1.prom\"\n"
        "name = \"furnace-hall\"\ncount = 5\nmodules = 3\ninterval_s = 60\n"
        "[thermocouple.\"1.3\"]\ntype = \"T\"\nlow_c = 5\n"
        "[thermocouple.\"0.4\"]\ntype = \"J\"\nenabled = false\n"
        "[module.\"1\"]\namplifier_gain = 0.4\n";
    const SetupReload reload = options.reload();
    ASSERT_TRUE(reload.taken) << reload.refusal;
    EXPECT_TRUE(reload.setup_changed);
    EXPECT_TRUE(reload.interval_changed);
    EXPECT_EQ(reload.not_taken, (std::vector<std::string>{"modules", "log"}));
    // Restart-only keys as the run started.
    EXPECT_EQ(settings.log_path, log_before);
    EXPECT_EQ(settings.module_count, 2);
    EXPECT_EQ(settings.pass_count, 5u);
    // The command line still wins; the file's new keys are in use.
    EXPECT_EQ(settings.conversion, ConversionMode::table);
    EXPECT_EQ(settings.types.of_thermocouple(1, 3), e);
    EXPECT_EQ(settings.types.of_thermocouple(0, 4), j);
    EXPECT_EQ(settings.types.of_thermocouple(0, 2), k) << "the old file's T is gone";
    EXPECT_EQ(settings.thermocouples[1][2].low_c, 5.0);
    // A key the new file leaves out goes back to its default and does not keep the old file's
    // value: the name "furnace zone 1" is gone.
    EXPECT_EQ(settings.thermocouples[1][2].name, "");
    EXPECT_FALSE(settings.thermocouples[0][3].enabled);
    EXPECT_EQ(settings.conversion_settings().amplifiers[1].amplifier_gain, 0.4f);
    EXPECT_EQ(settings.interval_s, 60);

    // The same file again: nothing changes.
    const SetupReload again = options.reload();
    // taken says that the file was read and passed; the two flags below say whether it made a
    // difference. Together they tell an unchanged file from a refused one.
    EXPECT_TRUE(again.taken);
    EXPECT_FALSE(again.setup_changed);
    EXPECT_FALSE(again.interval_changed);

    // A file that does not read or check changes nothing at all.
    const setup::RunSetup kept = settings.run_setup();
    // A table header left open, two limits that do not fit together and a number out of range.
    // Columns count from 1: the header's 19 characters put the missing bracket at column 20, and
    // the 0 of "interval_s = 0" is at column 14. Only the start of each reason is compared, so the
    // details after a syntax error may vary.
    const std::pair<std::string_view, std::string_view> refused[] = {
        {"[thermocouple.\"0.1\"\n", "/lab/tcmon.toml:1:20: syntax error in table header: "},
        {"[thermocouple.\"0.1\"]\nlow_c = 9\nhigh_c = 3\n",
         "/lab/tcmon.toml:2:9: low_c in [thermocouple.\"0.1\"] must be below high_c"},
        {"interval_s = 0\n", "/lab/tcmon.toml:1:14: interval_s must be from 1 to 86400"},
    };
    for (auto [text, refusal] : refused) {
        files.files["/lab/tcmon.toml"].content = std::string(text);
        const SetupReload bad = options.reload();
        EXPECT_FALSE(bad.taken);
        EXPECT_TRUE(bad.refusal.starts_with(refusal)) << bad.refusal;
        EXPECT_EQ(settings.run_setup(), kept);
        EXPECT_EQ(settings.interval_s, 60);
    }
    files.files.erase("/lab/tcmon.toml");
    EXPECT_EQ(options.reload().refusal,
              "cannot read the configuration file /lab/tcmon.toml: No such file or directory");
    EXPECT_EQ(settings.run_setup(), kept);
}

TEST_F(SetupFileTest, TheFileSettlesWhatStartUpKnowsOfARunWithoutATerminal) {
    files.files["/lab/tcmon.toml"].content = "headless = true\nlog = \"/lab/lab.csv\"\n";
    program::CommandLine line =
        program::parse_command_line({"--config", "/lab/tcmon.toml"}, options.program_options());
    ASSERT_EQ(line.error, "");
    // The command line names only the file, so the plan made by read() cannot yet know of headless
    // or the log. These two values hold for good only after after_drop has run.
    EXPECT_FALSE(line.plan.headless);
    EXPECT_FALSE(line.plan.has_work_without_terminal);
    std::string text;
    // The plan is both where the step is kept and what it changes. That works because after_drop
    // writes only the two flags and does not replace the function that is running.
    ASSERT_TRUE(line.plan.after_drop("lab", line.plan, text, error)) << error;
    EXPECT_TRUE(line.plan.headless);
    EXPECT_TRUE(line.plan.has_work_without_terminal);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(options.files().log.has_value());
}

TEST_F(SetupFileTest, TheCheckShowsTheMergedSetUpAndOpensNoRecordFile) {
    files.files["/lab/tcmon.toml"].content = std::string(lab_file);
    program::CommandLine line = program::parse_command_line(
        {"--config=/lab/tcmon.toml", "--check", "--type=1.3=K"}, options.program_options());
    ASSERT_EQ(line.error, "");
    EXPECT_TRUE(line.plan.only_shows_setup);
    std::string text;
    ASSERT_TRUE(line.plan.after_drop("", line.plan, text, error)) << error;
    EXPECT_TRUE(
        text.starts_with("conversion = \"its90\"\nlog = \"/lab/lab.csv\"\n"
                         "metrics = \"/lab/lab-1.prom\"\nname = \"furnace-hall\"\n"
                         "metrics_interval_s = 30\n"
                         "headless = false\n# output: none\ncount = 5\n"))
        << text;
    EXPECT_NE(text.find("[thermocouple.\"1.3\"]\nname = \"furnace zone 1\"\ntype = \"K\"\n"),
              text.npos)
        << text;
    // The list holds just the set-up file's open and close: the log and the metrics file named in
    // it are not touched, nor are their locks.
    EXPECT_EQ(files.calls, (std::vector<std::string>{"open(/lab/tcmon.toml)", "close(3)"}))
        << "only the set-up file read";
}

// Every path a trusted root-owned file or folder, but those a test changes.
class FakePathFacts final : public alarm_command::PathFacts {
  public:
    // Each path but the command's is a folder of root's with mode 0755, so the folders above the
    // command raise no objection, and a refusal has to come from the command or the set-up file. 0
    // is the answer for success.
    int status(const std::string& path, alarm_command::FileFacts& facts) override {
        facts = path == "/usr/local/bin/lab-notify" ? command
                                                    : alarm_command::FileFacts{0, S_IFDIR | 0755};
        return 0;
    }
    int resolved(const std::string& path, std::string& real_path) override {
        real_path = path;
        return 0;
    }
    int executable(const std::string&) override { return 0; }
    uid_t run_user_id() override { return 1000; }
    alarm_command::FileFacts command{0, S_IFREG | 0755};
};

class AlarmCommandTest : public SetupFileTest {
  protected:
    // The base class has already built options with the default path facts, from
    // linux_path_facts(). They are replaced in the body, where facts exists, so that the outcome
    // does not depend on the files of the machine the tests run on.
    AlarmCommandTest() { options = MonitorOptions(files, facts); }
    FakePathFacts facts;
};

constexpr std::string_view command_file = R"(
alarm_command = ["/usr/local/bin/lab-notify", "--to", "ops"]
alarm_command_timeout_s = 5
[thermocouple."1.3"]
high_c = 750.0
)";

TEST_F(AlarmCommandTest, ATrustedFileAndCommandGiveTheCommandAndItsTimeout) {
    files.files["/lab/tcmon.toml"].mode_bits = 0644;
    ASSERT_EQ(merge(command_file, {"--config=/lab/tcmon.toml"}), "");
    EXPECT_EQ(options.settings().alarm_command,
              (std::vector<std::string>{"/usr/local/bin/lab-notify", "--to", "ops"}));
    EXPECT_EQ(options.settings().alarm_command_timeout, std::chrono::seconds(5));
}

TEST_F(AlarmCommandTest, AFileOrCommandOthersMayWriteIsRefused) {
    files.files["/lab/tcmon.toml"].mode_bits = 0664;
    EXPECT_EQ(merge(command_file, {"--config=/lab/tcmon.toml"}),
              "the configuration file /lab/tcmon.toml names an alarm command, but it is "
              "writable by its group or by others");
    // after_drop judges the command before it merges the file, so the command has not reached the
    // settings.
    EXPECT_TRUE(options.settings().alarm_command.empty());

    options = MonitorOptions(files, facts);
    files.files["/lab/tcmon.toml"].mode_bits = 0600;
    files.files["/lab/tcmon.toml"].owner = 1000;  // the run's user's own file is trusted
    // The set-up file passes now, so the refusal has to come from the command itself, which 0775
    // lets its group write.
    facts.command.mode = S_IFREG | 0775;
    EXPECT_EQ(merge(command_file, {"--config=/lab/tcmon.toml"}),
              "the alarm command /usr/local/bin/lab-notify is writable by its group or by "
              "others");
    // A file without a command may be anyone's, as before.
    options = MonitorOptions(files, facts);
    files.files["/lab/tcmon.toml"].mode_bits = 0666;
    // With no alarm_command there is nothing to judge, and alarm_command_refusal returns at once,
    // even for a file that all may write. Leaving the command out of the text is what makes the
    // difference from the first case.
    EXPECT_EQ(merge("[thermocouple.\"1.3\"]\nhigh_c = 750.0\n", {"--config=/lab/tcmon.toml"}), "");
}

TEST_F(AlarmCommandTest, TestAlarmRunsTheCommandOnceAndSaysHowItWent) {
    // Both refusals come from read(), before any file is looked at: without --config there is no
    // file to name a command, and --check asks for another result than --test-alarm does.
    MonitorOptions alone(files, facts);
    EXPECT_EQ(read_all(alone, {"--test-alarm"}),
              "--test-alarm needs --config=FILE, and goes without --check");
    MonitorOptions with_check(files, facts);
    EXPECT_EQ(read_all(with_check, {"--config=/lab/tcmon.toml", "--test-alarm", "--check"}),
              "--test-alarm needs --config=FILE, and goes without --check");

    files.files["/lab/tcmon.toml"].content = std::string(command_file);
    files.files["/lab/tcmon.toml"].mode_bits = 0644;
    for (const bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds);
        // Assigned before program_options() is called, since its closures point at this object.
        // run_test_alarm can still be set after the parsing, as it is looked up only when
        // after_drop runs.
        options = MonitorOptions(files, facts);
        program::CommandLine line = program::parse_command_line(
            {"--config=/lab/tcmon.toml", "--test-alarm"}, options.program_options());
        ASSERT_EQ(line.error, "");
        EXPECT_TRUE(line.plan.only_shows_setup);
        int runs = 0;
        // No process is started: this function counts its calls and reports one line on failure
        // and none on success.
        options.run_test_alarm = [&](const RunSettings& given, std::vector<std::string>& lines) {
            ++runs;
            EXPECT_EQ(given.alarm_command.front(), "/usr/local/bin/lab-notify");
            if (!succeeds) {
                lines.push_back("alarm command (test) exited with status 3");
            }
            return succeeds;
        };
        std::string text;
        error.clear();
        EXPECT_EQ(line.plan.after_drop("lab", line.plan, text, error), succeeds);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(text, succeeds ? "alarm command /usr/local/bin/lab-notify ran and exited with "
                                   "status 0\n"
                                 : "");
        // There is no line break at the end: test_alarm adds one after each line and takes the
        // last one off again.
        EXPECT_EQ(error, succeeds ? "" : "alarm command (test) exited with status 3");
    }
    // Checked after both rounds, so it holds for success and failure alike: the set-up file is
    // opened and closed, and no log, lock or metrics file is made.
    for (const std::string& call : files.calls) {
        EXPECT_TRUE(call == "open(/lab/tcmon.toml)" || call.starts_with("close(")) << call;
    }
}

}  // namespace
}  // namespace tcmon
