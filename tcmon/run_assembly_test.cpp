// What each kind of run is made of: its sinks, where its notices go, what SIGHUP does and what a
// pass without every reading makes its end exit with.
#include "tcmon/run_assembly.h"

#include <gtest/gtest.h>

#include "files/testing/fake_file_system.h"
#include "program/command_line.h"
#include "tcmon/monitor_options.h"

namespace tcmon {
namespace {

// The settings the arguments make, read as start-up reads them.
RunSettings settings_of(std::initializer_list<std::string_view> arguments) {
    files::testing::FakeFileSystem files;
    MonitorOptions options(files);
    const program::CommandLine line =
        program::parse_command_line(arguments, options.program_options());
    EXPECT_EQ(line.error, "");
    return options.settings();
}

TEST(RunPlan, EachKindOfRunGetsItsSinksAndNoticeRoutes) {
    using enum NoticeRoute;
    using enum BoardLines;
    struct Case {
        std::string_view kind;
        std::initializer_list<std::string_view> arguments;
        bool with_setups;
        RunPlan plan;
    };
    const Case cases[] = {
        // A screen run, shown or redirected (one pass to the end of its input): row 25 alone,
        // as before there was a record.
        {"screen", {}, false, {false, false, row_25_only, none, false, false}},
        {"screen with set-ups", {}, true, {false, false, standard_error, none, false, false}},
        {"screen with a log",
         {"--log=a.csv"},
         false,
         {true, false, standard_error, none, false, false}},
        {"counted", {"--count=3"}, false, {false, false, standard_error, each_change, false, true}},
        {"counted with metrics",
         {"--count=1", "--metrics=m.prom"},
         false,
         {true, false, standard_error, each_change, false, true}},
        {"headless with a log",
         {"--headless", "--log=a.csv"},
         false,
         {true, false, journal, each_change, true, true}},
        {"headless with metrics",
         {"--headless", "--metrics=m.prom"},
         false,
         {true, false, journal, each_change, true, true}},
        {"headless with output",
         {"--headless", "--output=json"},
         false,
         {false, true, journal, each_change, false, true}},
        {"headless with output and a log",
         {"--headless", "--output=csv", "--log=a.csv"},
         true,
         {true, true, journal, each_change, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        RunSettings settings = settings_of(c.arguments);
        if (c.with_setups) {
            settings.thermocouples[1][2].high_c = 750.0;  // as a set-up file gives it
        }
        const RunPlan plan = plan_run(settings);
        EXPECT_EQ(plan.keeps_record, c.plan.keeps_record);
        EXPECT_EQ(plan.writes_pass_lines, c.plan.writes_pass_lines);
        EXPECT_EQ(plan.notices, c.plan.notices);
        EXPECT_EQ(plan.board_lines, c.plan.board_lines);
        EXPECT_EQ(plan.reopens_log_on_hangup, c.plan.reopens_log_on_hangup);
        EXPECT_EQ(plan.failed_reading_exits_3, c.plan.failed_reading_exits_3);
    }
}

TEST(RunPlan, OnlyAHeadlessRunWithASetUpFileReadsItAgainOnSighup) {
    RunSettings settings = settings_of({"--headless", "--log=a.csv"});
    EXPECT_FALSE(plan_run(settings).reloads_on_hangup);
    settings.config_path = "/etc/tcmon/tcmon.toml";  // as --config gives it
    EXPECT_TRUE(plan_run(settings).reloads_on_hangup);
    settings.headless = false;  // a screen run ends on SIGHUP
    EXPECT_FALSE(plan_run(settings).reloads_on_hangup);
    EXPECT_FALSE(plan_run(settings).reopens_log_on_hangup);
}

TEST(RunPlan, TheJournalHearsAWarningWhileSomethingIsWrong) {
    EXPECT_EQ(journal_priority(NoticeLevel::warning), linux_platform::LinePriority::warning);
    EXPECT_EQ(journal_priority(NoticeLevel::cleared), linux_platform::LinePriority::info);
}

}  // namespace
}  // namespace tcmon
