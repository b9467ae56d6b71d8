// tcmon's own options read through start-up: its refusals, the headless session in place of the
// terminal, its help.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/testing/program_ports.h"
#include "files/testing/fake_file_system.h"
#include "program/program_run.h"
#include "program/testing/startup_fixture.h"
#include "tcmon/monitor_options.h"

namespace tcmon {
namespace {

using board::testing::tcmon_ports;
using program::EarlyExit;
using MonitorStartup = program::testing::StartupFixture;

// Runs tcmon's command line through program::start_program on the fixture's platform and checks
// how each start ends. A start gives either a run, or a null run with the exit code, stream and
// text in early_exit, so the tests look at run first. The fixture's terminal_, headless_ and
// syscalls_ record what a start touched, and each case in a loop builds its own options so that
// nothing parsed carries over to the next.
TEST_F(MonitorStartup, ItsRefusalsNameItAndTouchNothing) {
    // adcview's option is unknown to it.
    for (std::string_view argument : {"--address=797", "--type=X", "--conversion=its", "--log="}) {
        SCOPED_TRACE(argument);
        files::testing::FakeFileSystem files;
        MonitorOptions options(files);
        const program::StartResult result = program::start_program(
            "tcmon", {argument}, options.program_options(), tcmon_ports, platform_);
        ASSERT_EQ(result.run, nullptr);
        EXPECT_EQ(result.early_exit.exit_code, 2);
        EXPECT_EQ(result.early_exit.text.substr(0, 7), "tcmon: ");
        // What follows the first newline must be the hint alone, so a refusal is exactly two
        // lines. With no newline, npos + 1 wraps to 0 and the whole text is compared, which fails
        // because it starts with "tcmon: ".
        EXPECT_EQ(result.early_exit.text.substr(result.early_exit.text.find('\n') + 1),
                  "Try 'tcmon --help' for more information.\n");
        EXPECT_EQ(terminal_.starts, 0);
    }
    EXPECT_EQ(syscalls_.calls, std::vector<std::string>{});
}

TEST_F(MonitorStartup, AHeadlessRunTakesTheHeadlessSessionInPlaceOfTheTerminal) {
    // Set for both rounds, so the second shows that a factory alone does not select the headless
    // session; the option does.
    platform_.headless_factory = &headless_;
    for (const bool headless_run : {true, false}) {
        SCOPED_TRACE(headless_run);
        files::testing::FakeFileSystem files;
        MonitorOptions options(files);
        std::vector<std::string_view> arguments{"--board=sim", "--count=2"};
        if (headless_run) {
            arguments.insert(arguments.end(), {"--headless", "--output=json"});
        }
        // The counters run on over both rounds: by the second, headless_.starts is already 1, so
        // the difference tells what this start did.
        const int headless_before = headless_.starts;
        const int terminal_before = terminal_.starts;
        program::StartResult result = program::start_program(
            "tcmon", arguments, options.program_options(), tcmon_ports, platform_);
        ASSERT_NE(result.run, nullptr) << result.early_exit.text;
        EXPECT_EQ(headless_.starts - headless_before, headless_run ? 1 : 0);
        EXPECT_EQ(terminal_.starts - terminal_before, headless_run ? 0 : 1);
    }
}

TEST_F(MonitorStartup, HelpListsEveryOptionOfTheProgram) {
    const program::StartResult result =
        program::start_program("tcmon", {"--help"}, monitor_option_texts(), tcmon_ports, platform_);
    ASSERT_EQ(result.run, nullptr);
    EXPECT_EQ(result.early_exit.exit_code, 0);
    EXPECT_EQ(result.early_exit.stream, EarlyExit::Stream::standard_output);
    const std::string& help = result.early_exit.text;
    // The last entry is not an option but the help's line for exit code 3.
    for (std::string_view name :
         {"--board=BOARD", "--type=TYPES", "--conversion=table|its90", "--log=FILE",
          "--metrics=FILE", "--name=NAME", "--headless", "--count=N", "--output=csv|json",
          "--config=FILE", "--check", "--help", "--version",
          "3 a counted or headless run in which the board did not answer"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
    program::testing::expect_help_of_a_program(help);
}

}  // namespace
}  // namespace tcmon
