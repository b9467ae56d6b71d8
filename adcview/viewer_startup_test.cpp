// adcview's own options read through start-up: the address's three ports, its refusals, its
// help.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adcview/viewer_options.h"
#include "board/testing/program_ports.h"
#include "program/program_run.h"
#include "program/testing/startup_fixture.h"

namespace adcview {
namespace {

using board::testing::adcview_ports;
using program::EarlyExit;
using program::testing::in_order;
using ViewerStartup = program::testing::StartupFixture;

// An address names the middle of its three ports: 797 asks for 796 to 798, and &H301, which is
// 769, for 768 to 770. 770.5 counts as 771, so its ports start at 770. With no address the whole
// range of 31 ports, 768 to 798, is asked for.
TEST_F(ViewerStartup, AnAddressOnTheCommandLineAsksForItsThreePortsOnly) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::vector<std::string> calls;
        board::PortRange ports;
    };
    // The lists are compared whole, so order is part of the test: the port request has to come
    // before the terminal starts and the arithmetic is set.
    const std::vector<std::string> after_drop = {"start terminal", "real arithmetic settings"};
    const Case cases[] = {
        {{"--address=797"}, in_order({"ioperm(796, 3, on)"}, after_drop), {796, 798}},
        {{"--address=&H301", "--board=ports"},
         in_order({"ioperm(768, 3, on)"}, after_drop),
         {768, 770}},
        {{"--address=770.5"}, in_order({"ioperm(770, 3, on)"}, after_drop), {770, 772}},
        {{"--board=ports"}, in_order({"ioperm(768, 31, on)"}, after_drop), {768, 798}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        core::testing::FakeSystemCalls syscalls;
        // The terminal and the settings callback write into the system calls' own list; separate
        // lists could not show which came first. The fakes are made anew for each case, so no call
        // carries over.
        program::testing::FakeTerminalFactory terminal(&syscalls.calls);
        core::testing::ManualClock clock;
        program::StartupPlatform platform{syscalls, terminal, clock, [&syscalls] {
                                              syscalls.calls.push_back("real arithmetic settings");
                                          }};
        ViewerOptions options;
        program::StartResult result = program::start_program(
            "adcview", c.arguments, viewer_program_options(options), adcview_ports, platform);
        ASSERT_NE(result.run, nullptr) << result.early_exit.text;
        EXPECT_EQ(syscalls.calls, c.calls);
        // The count covers the whole set of enabled ports, so one enabled in excess fails here
        // although just the two ends are looked up.
        EXPECT_EQ(syscalls.ports_enabled.count(), c.ports.port_count());
        EXPECT_TRUE(syscalls.ports_enabled[c.ports.first_port]);
        EXPECT_TRUE(syscalls.ports_enabled[c.ports.last_port]);
        // Start-up may ask for the ports but must not read or write one.
        EXPECT_EQ(syscalls.port_accesses, 0u);
    }
}

TEST_F(ViewerStartup, ItsRefusalsAreItsOwnAndTouchNothing) {
    const std::string try_adcview_help = "Try 'adcview --help' for more information.\n";
    struct Case {
        std::vector<std::string_view> arguments;
        std::string first_line;  // of the text on standard error, before where to read more
    };
    // 798 is the first address too high, since its third port would be 799, past the range's last,
    // 798. 1E39 is beyond single precision (about 3.4E38) and is refused even with --board=sim;
    // its message takes two lines.
    const Case cases[] = {
        {{"--address=798"}, "adcview: 769 <= ADC <= 797"},
        {{"--board=sim", "--address=1E39"}, "adcview: Overflow\nRedo from start"},
        {{"--address=797", "--address=797"}, "adcview: --address given more than once"},
        // tcmon's option is unknown to it.
        {{"--type=K"}, "adcview: unknown argument \"--type=K\""},
    };
    for (const Case& c : cases) {
        // The last argument labels the case because it is the one refused; in the second case the
        // first is a valid board.
        SCOPED_TRACE(c.arguments.back());
        ViewerOptions options;
        expect_early_exit(
            program::start_program("adcview", c.arguments, viewer_program_options(options),
                                   adcview_ports, platform_),
            2, EarlyExit::Stream::standard_error, c.first_line + "\n" + try_adcview_help);
        // These fakes belong to the fixture and are not remade in the loop, so a call made by an
        // earlier case would still show here.
        EXPECT_EQ(syscalls_.calls, std::vector<std::string>{});
        EXPECT_EQ(terminal_.starts, 0);
    }
}

TEST_F(ViewerStartup, HelpListsEveryOptionOfTheProgram) {
    ViewerOptions options;
    const program::StartResult result = program::start_program(
        "adcview", {"--help"}, viewer_program_options(options), adcview_ports, platform_);
    // Help is an early exit without a run, like a refusal, but with status 0 and on standard
    // output. The assertion stops the test before early_exit is read for a run that did start.
    ASSERT_EQ(result.run, nullptr);
    EXPECT_EQ(result.early_exit.exit_code, 0);
    EXPECT_EQ(result.early_exit.stream, EarlyExit::Stream::standard_output);
    const std::string& help = result.early_exit.text;
    for (std::string_view name : {"--board=BOARD", "--address=N", "--help", "--version"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
    program::testing::expect_help_of_a_program(help);
}

}  // namespace
}  // namespace adcview
