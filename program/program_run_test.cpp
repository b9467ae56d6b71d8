// Start-up through the fake system calls and the fake terminal: what each way out prints and
// exits with, and the order of ports, privilege drop and terminal.
#include "program/program_run.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "board/testing/fake_port_syscalls.h"
#include "console/error_stop.h"
#include "program/testing/fake_terminal.h"

namespace program {
namespace {

using board::testing::adcview_ports;
using board::testing::FakePortSyscalls;
using board::testing::privilege_drop_calls;
using board::testing::tcmon_ports;
using testing::FakeTerminalFactory;
using Stream = EarlyExit::Stream;

const std::string tcmon_usage =
    "Usage: tcmon [--board=BOARD]\n"
    "       tcmon --help | --version\n"
    "BOARD: ports (the default: the board's I/O ports, through ioperm), devport (the\n"
    "       same through /dev/port), sim (the simulated board with a live demo), or\n"
    "       sim:SCENE (the simulated board with fixed values, e.g. sim:3=55032,din=on)\n";

// The calls in order, the drop's among them, with the terminal's start and the arithmetic
// settings noted in the same log.
std::vector<std::string> in_order(std::vector<std::string> before_drop,
                                  std::vector<std::string> after_drop) {
    before_drop.insert(before_drop.end(), privilege_drop_calls.begin(), privilege_drop_calls.end());
    before_drop.insert(before_drop.end(), after_drop.begin(), after_drop.end());
    return before_drop;
}

class StartProgramTest : public ::testing::Test {
  protected:
    StartResult start(std::vector<std::string_view> arguments, board::PortRange ports = tcmon_ports,
                      std::string_view program_name = "tcmon") {
        return start_program(program_name, arguments, ports, platform_);
    }

    void expect_early_exit(const StartResult& result, int exit_code, Stream stream,
                           const std::string& text) {
        ASSERT_EQ(result.run, nullptr);
        EXPECT_EQ(result.early_exit.exit_code, exit_code);
        EXPECT_EQ(result.early_exit.stream, stream);
        EXPECT_EQ(result.early_exit.text, text);
        EXPECT_EQ(console::installed_error_stop(), nullptr);
        EXPECT_EQ(syscalls_.port_accesses, 0u);
    }

    FakePortSyscalls syscalls_;
    FakeTerminalFactory terminal_{&syscalls_.calls};
    StartupPlatform platform_{syscalls_, terminal_,
                              [this] { syscalls_.calls.push_back("real arithmetic settings"); }};
};

TEST_F(StartProgramTest, CommandLineAnswersAndRefusalsTouchNothing) {
    struct Case {
        std::vector<std::string_view> arguments;
        int exit_code;
        Stream stream;
        std::string text;
    };
    const Case cases[] = {
        {{"--help"}, 0, Stream::standard_output, tcmon_usage},
        {{"--board=sim", "--version"}, 0, Stream::standard_output, "tcmon " TCMON_VERSION "\n"},
        {{"--frobnicate"},
         2,
         Stream::standard_error,
         "tcmon: unknown argument \"--frobnicate\"\n" + tcmon_usage},
        {{"--board=simulated"},
         2,
         Stream::standard_error,
         "tcmon: unknown board \"simulated\": use ports, devport, sim or sim:SCENE\n" +
             tcmon_usage},
        {{"--board=sim:7=70000"},
         2,
         Stream::standard_error,
         "tcmon: bad scene item \"7=70000\": sample must be 0 to 65535\n" + tcmon_usage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        expect_early_exit(start(c.arguments), c.exit_code, c.stream, c.text);
        EXPECT_EQ(syscalls_.calls, std::vector<std::string>{});
        EXPECT_EQ(terminal_.starts, 0);
    }
}

TEST_F(StartProgramTest, PortsThenDropThenTerminalAndNothingDrawn) {
    struct Case {
        std::vector<std::string_view> arguments;
        board::PortRange ports;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> after_drop = {"start terminal", "real arithmetic settings"};
    const Case cases[] = {
        {{}, tcmon_ports, in_order({"ioperm(796, 3, on)"}, after_drop)},
        {{"--board=ports"}, adcview_ports, in_order({"ioperm(768, 31, on)"}, after_drop)},
        {{"--board=devport"}, tcmon_ports, in_order({"open(/dev/port)"}, after_drop)},
        {{"--board=sim"}, tcmon_ports, in_order({}, after_drop)},
        {{"--board=sim:0=5"}, adcview_ports, in_order({}, after_drop)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
        FakePortSyscalls syscalls;
        FakeTerminalFactory terminal(&syscalls.calls);
        StartupPlatform platform{syscalls, terminal, [&syscalls] {
                                     syscalls.calls.push_back("real arithmetic settings");
                                 }};
        StartResult result = start_program("tcmon", c.arguments, c.ports, platform);
        ASSERT_NE(result.run, nullptr) << result.early_exit.text;
        EXPECT_EQ(syscalls.calls, c.calls);
        EXPECT_EQ(syscalls.capabilities.permitted, 0u);
        EXPECT_TRUE(syscalls.no_new_privs);

        // Nothing read, written or drawn yet; the run's own end is the error stop.
        EXPECT_EQ(syscalls.port_accesses, 0u);
        ASSERT_NE(terminal.cells, nullptr);
        EXPECT_EQ(terminal.cells->generation(), 0u);
        EXPECT_EQ(terminal.session->view_.presents_now, 0);
        EXPECT_EQ(terminal.session->view_.presents_if_due, 0);
        EXPECT_EQ(console::installed_error_stop(), &result.run->end());

        result.run.reset();
        EXPECT_EQ(console::installed_error_stop(), nullptr);
        EXPECT_EQ(syscalls.open_files, 0);
    }
}

TEST_F(StartProgramTest, PortsRefusedStopBeforeTheDropAndTheTerminal) {
    struct Case {
        std::string_view board;
        int ioperm_error;
        int open_error;
        std::string message;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"--board=ports",
         EPERM,
         0,
         "adcview: no permission for I/O ports 768 to 798 (0x300 to 0x31E) (ioperm: Operation "
         "not permitted); run adcview as root, or grant the binary the capability with: setcap "
         "cap_sys_rawio+ep /usr/local/bin/tcmon\n",
         {"ioperm(768, 31, on)"}},
        {"--board=devport",
         0,
         ENOENT,
         "adcview: this system gives no direct access to I/O ports (/dev/port: No such file or "
         "directory); try --board=ports, or --board=sim for the simulated board\n",
         {"open(/dev/port)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board);
        FakePortSyscalls syscalls;
        syscalls.ioperm_on_error = c.ioperm_error;
        syscalls.open_error = c.open_error;
        FakeTerminalFactory terminal(&syscalls.calls);
        StartupPlatform platform{syscalls, terminal, [] {}};
        const StartResult result = start_program("adcview", {c.board}, adcview_ports, platform);
        ASSERT_EQ(result.run, nullptr);
        EXPECT_EQ(result.early_exit.exit_code, 1);
        EXPECT_EQ(result.early_exit.stream, Stream::standard_error);
        EXPECT_EQ(result.early_exit.text, c.message);
        EXPECT_EQ(syscalls.calls, c.calls);
        EXPECT_EQ(terminal.starts, 0);
    }
}

TEST_F(StartProgramTest, AFailedDropRefusesWithExit1AndGivesTheBoardBack) {
    for (std::string_view board : {"--board=ports", "--board=devport", "--board=sim"}) {
        SCOPED_TRACE(board);
        FakePortSyscalls syscalls;
        syscalls.capset_error = EPERM;
        FakeTerminalFactory terminal(&syscalls.calls);
        StartupPlatform platform{syscalls, terminal, [] {}};
        const StartResult result = start_program("tcmon", {board}, tcmon_ports, platform);
        ASSERT_EQ(result.run, nullptr);
        EXPECT_EQ(result.early_exit.exit_code, 1);
        EXPECT_EQ(result.early_exit.stream, Stream::standard_error);
        EXPECT_EQ(result.early_exit.text,
                  "tcmon: cannot give up privileges (capset: Operation not permitted)\n");
        EXPECT_EQ(terminal.starts, 0);
        EXPECT_EQ(syscalls.open_files, 0);  // /dev/port closed again
        EXPECT_EQ(syscalls.port_accesses, 0u);
    }
}

TEST_F(StartProgramTest, ATerminalThatCannotStartEndsWithItsReason) {
    terminal_.start_error = "TERM is not set: the terminal type is needed to draw the screen";
    expect_early_exit(start({"--board=devport"}), 1, Stream::standard_error,
                      "tcmon: TERM is not set: the terminal type is needed to draw the screen\n");
    // No arithmetic settings, and /dev/port closed again.
    EXPECT_EQ(syscalls_.calls, in_order({"open(/dev/port)"}, {"start terminal", "close(3)"}));
}

}  // namespace
}  // namespace program
