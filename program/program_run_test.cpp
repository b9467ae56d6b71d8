// Start-up through the fake system calls and the fake terminal: what each way out prints and
// exits with, and the order of ports, privilege drop and terminal.
#include "program/program_run.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "board/testing/program_ports.h"
#include "core/error_stop.h"
#include "core/testing/fake_system_calls.h"
#include "core/testing/manual_clock.h"
#include "program/command_line.h"
#include "program/testing/fake_terminal.h"
#include "program/testing/startup_fixture.h"
#include "program/version.h"

namespace program {
namespace {

using board::testing::adcview_ports;
using board::testing::tcmon_ports;
using core::testing::FakeSystemCalls;
using testing::FakeTerminalFactory;
using testing::in_order;
using Stream = EarlyExit::Stream;

// The last line of every bad command line refusal below. Failures after the command line has been
// read exit with 1 and do not carry it.
const std::string try_tcmon_help = "Try 'tcmon --help' for more information.\n";

// Runs start-up on the fixture's shared fakes. Google Test builds a new fixture for each test, so
// these fakes start fresh per test but not per case of a loop; the tests whose cases reach the
// system calls build their own set inside the loop.
class StartProgramTest : public testing::StartupFixture {
  protected:
    // Takes the overload without ProgramOptions; the tests that need a step after the drop call
    // start_program with options themselves.
    StartResult start(std::vector<std::string_view> arguments, board::PortRange ports = tcmon_ports,
                      std::string_view program_name = "tcmon") {
        return start_program(program_name, arguments, ports, platform_);
    }
};

// All cases can share one fixture because none may leave a trace in it: a call logged by one case
// would also fail the cases after it.
TEST_F(StartProgramTest, CommandLineAnswersAndRefusalsTouchNothing) {
    struct Case {
        std::vector<std::string_view> arguments;
        int exit_code;
        Stream stream;
        std::string text;
    };
    // Answers go to standard output with 0, refusals to standard error with 2. A valid --board
    // does not keep --version from answering, "simulated" is not taken for "sim", and 70000 is
    // refused for being above 65535.
    const Case cases[] = {
        {{"--help"}, 0, Stream::standard_output, help_text("tcmon", ProgramOptions{})},
        {{"--board=sim", "--version"},
         0,
         Stream::standard_output,
         "tcmon " + std::string(release_version) + "\n"},
        {{"--frobnicate"},
         2,
         Stream::standard_error,
         "tcmon: unknown argument \"--frobnicate\"\n" + try_tcmon_help},
        {{"--board=simulated"},
         2,
         Stream::standard_error,
         "tcmon: unknown board \"simulated\": use ports, devport, sim, sim:SCENE, comedi, "
         "comedi:DEVICE or iio:DEVICE\n" +
             try_tcmon_help},
        {{"--board=sim:7=70000"},
         2,
         Stream::standard_error,
         "tcmon: bad scene item \"7=70000\": sample must be 0 to 65535\n" + try_tcmon_help},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        expect_early_exit(start(c.arguments), c.exit_code, c.stream, c.text);
        // An empty log also shows that privileges were not dropped, as the drop's calls would be
        // noted here.
        EXPECT_EQ(syscalls_.calls, std::vector<std::string>{});
        EXPECT_EQ(terminal_.starts, 0);
    }
}

// Each case compares one log shared by the system calls, the terminal and the arithmetic settings,
// so a step moved to the other side of the drop fails the comparison.
TEST_F(StartProgramTest, PortsThenDropThenTerminalAndNothingDrawn) {
    struct Case {
        std::vector<std::string_view> arguments;
        board::PortRange ports;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> after_drop = {"start terminal", "real arithmetic settings"};
    // With no arguments the board is the real ports. The range comes from the ports argument and
    // not from the program's name, which is "tcmon" throughout: 796 with 3 ports, or 768 with 31.
    // The simulated board takes nothing before the drop, yet the drop still happens.
    const Case cases[] = {
        {{}, tcmon_ports, in_order({"ioperm(796, 3, on)"}, after_drop)},
        {{"--board=ports"}, adcview_ports, in_order({"ioperm(768, 31, on)"}, after_drop)},
        {{"--board=devport"}, tcmon_ports, in_order({"open(/dev/port)"}, after_drop)},
        {{"--board=sim"}, tcmon_ports, in_order({}, after_drop)},
        {{"--board=sim:0=5"}, adcview_ports, in_order({}, after_drop)},
    };
    for (const Case& c : cases) {
        // The first case has no arguments, and front() of an empty vector is undefined.
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
        FakeSystemCalls syscalls;
        // The terminal keeps a pointer to this log, so syscalls is declared first and outlives it.
        FakeTerminalFactory terminal(&syscalls.calls);
        core::testing::ManualClock clock;
        StartupPlatform platform{syscalls, terminal, clock, [&syscalls] {
                                     syscalls.calls.push_back("real arithmetic settings");
                                 }};
        StartResult result = start_program("tcmon", c.arguments, c.ports, platform);
        // Stops here on a refusal, since the checks below dereference run; the refusal's text says
        // why.
        ASSERT_NE(result.run, nullptr) << result.early_exit.text;
        EXPECT_EQ(syscalls.calls, c.calls);
        // The log shows that the drop's calls were made; this and the next check show the state
        // they left.
        EXPECT_EQ(syscalls.capabilities.permitted, 0u);
        EXPECT_TRUE(syscalls.no_new_privs);

        // Nothing read, written or drawn yet; the run's own end is the error stop.
        EXPECT_EQ(syscalls.port_accesses, 0u);
        ASSERT_NE(terminal.cells, nullptr);
        EXPECT_EQ(terminal.cells->generation(), 0u);
        EXPECT_EQ(terminal.clock, &clock);  // the terminal times by the run's one clock
        // session is a plain pointer to an object the caller of the factory owns, so it is read
        // before the run is reset below.
        EXPECT_EQ(terminal.session->view_.presents_now, 0);
        EXPECT_EQ(terminal.session->view_.presents_if_due, 0);
        // Compares addresses: the installed stop must be this run's own end, not merely some stop.
        EXPECT_EQ(core::installed_error_stop(), &result.run->end());

        // Destroying the run must take its error stop out again, or a later error would reach a
        // destroyed object. It must also close /dev/port, which the --board=devport case opened.
        result.run.reset();
        EXPECT_EQ(core::installed_error_stop(), nullptr);
        EXPECT_EQ(syscalls.open_files, 0);
    }
}

// The expected logs hold just the refused call. Anything after it, such as a call of the drop or
// the terminal's start, would make them differ.
TEST_F(StartProgramTest, PortsRefusedStopBeforeTheDropAndTheTerminal) {
    struct Case {
        std::string_view board;
        int ioperm_error;
        int open_error;
        std::string message;
        std::vector<std::string> calls;
    };
    // Each case sets one of the two errors and leaves the other 0, which is no error. The range in
    // the first message is inclusive: 768 + 31 - 1 = 798, or 0x31E.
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
        FakeSystemCalls syscalls;
        syscalls.ioperm_on_error = c.ioperm_error;
        syscalls.open_error = c.open_error;
        FakeTerminalFactory terminal(&syscalls.calls);
        core::testing::ManualClock clock;
        StartupPlatform platform{syscalls, terminal, clock, [] {}};
        const StartResult result = start_program("adcview", {c.board}, adcview_ports, platform);
        ASSERT_EQ(result.run, nullptr);
        EXPECT_EQ(result.early_exit.exit_code, 1);
        EXPECT_EQ(result.early_exit.stream, Stream::standard_error);
        EXPECT_EQ(result.early_exit.text, c.message);
        EXPECT_EQ(syscalls.calls, c.calls);
        EXPECT_EQ(terminal.starts, 0);
    }
}

// The simulated board is among the cases because a failed drop must refuse the run even when no
// port was taken.
TEST_F(StartProgramTest, AFailedDropRefusesWithExit1AndGivesTheBoardBack) {
    for (std::string_view board : {"--board=ports", "--board=devport", "--board=sim"}) {
        SCOPED_TRACE(board);
        FakeSystemCalls syscalls;
        // The ports are granted as usual and only capset fails, so start-up already holds the
        // board when it has to give up.
        syscalls.capset_error = EPERM;
        FakeTerminalFactory terminal(&syscalls.calls);
        core::testing::ManualClock clock;
        StartupPlatform platform{syscalls, terminal, clock, [] {}};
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
    // The reason is given without the program's name; start-up puts "tcmon: " before it and a line
    // end after it, as the expected text shows.
    terminal_.start_error = "TERM is not set: the terminal type is needed to draw the screen";
    expect_early_exit(start({"--board=devport"}), 1, Stream::standard_error,
                      "tcmon: TERM is not set: the terminal type is needed to draw the screen\n");
    // No arithmetic settings, and /dev/port closed again.
    EXPECT_EQ(syscalls_.calls, in_order({"open(/dev/port)"}, {"start terminal", "close(3)"}));
}

// Options whose plan has a step after the drop, noted in the start-up's log and refused on cue;
// only_shows_setup for a run that only shows its set-up (tcmon --check).
ProgramOptions options_with_step(std::vector<std::string>& calls, const std::string& refusal,
                                 bool only_shows_setup = false) {
    ProgramOptions options;
    // calls is held by reference, so the log must outlive these options, while refusal is copied
    // into each lambda.
    options.read = [&calls, refusal, only_shows_setup](const std::vector<GivenOption>&) {
        OptionsReading reading;
        reading.plan.has_work_without_terminal = !only_shows_setup;
        reading.plan.only_shows_setup = only_shows_setup;
        reading.plan.after_drop = [&calls, refusal, only_shows_setup](std::string_view, StartPlan&,
                                                                      std::string& text,
                                                                      std::string& error) {
            // Noted before the result is decided, so a refused step shows its place in the order
            // too.
            calls.push_back(only_shows_setup ? "show setup" : "open named files");
            // Set even when the step refuses, so that the refusal tests also show that this text
            // is not printed beside the error.
            text = "conversion = \"table\"\n";
            error = refusal;
            return refusal.empty();
        };
        return reading;
    };
    return options;
}

TEST_F(StartProgramTest, NamedFilesOpenAfterTheDropAndBeforeTheTerminal) {
    // The step writes to the fixture's own log, which puts it in one sequence with the drop and
    // the terminal.
    const StartResult started =
        start_program("tcmon", {}, options_with_step(syscalls_.calls, ""), tcmon_ports, platform_);
    ASSERT_NE(started.run, nullptr);
    EXPECT_TRUE(started.run->has_work_without_terminal());
    EXPECT_EQ(syscalls_.calls,
              in_order({"ioperm(796, 3, on)"},
                       {"open named files", "start terminal", "real arithmetic settings"}));
}

TEST_F(StartProgramTest, ANamedFileRefusedEndsWithExit1BeforeTheTerminal) {
    const ProgramOptions options =
        options_with_step(syscalls_.calls, "cannot open the log /x/log.csv: Permission denied");
    expect_early_exit(start_program("tcmon", {"--board=sim"}, options, tcmon_ports, platform_), 1,
                      Stream::standard_error,
                      "tcmon: cannot open the log /x/log.csv: Permission denied\n");
    EXPECT_EQ(terminal_.starts, 0);
    // The step is the last entry: after its refusal neither the terminal nor the arithmetic
    // settings are reached.
    EXPECT_EQ(syscalls_.calls, in_order({}, {"open named files"}));
}

TEST_F(StartProgramTest, ACheckOfTheSetUpTakesNoPortAndReadsAfterTheDrop) {
    // No --board is given, which elsewhere means an ioperm call. A run that only shows its set-up
    // must skip it, and the step's text becomes the answer on standard output with exit 0.
    expect_early_exit(start_program("tcmon", {}, options_with_step(syscalls_.calls, "", true),
                                    tcmon_ports, platform_),
                      0, Stream::standard_output, "conversion = \"table\"\n");
    EXPECT_EQ(syscalls_.calls, in_order({}, {"show setup"}));
    EXPECT_EQ(syscalls_.port_accesses, 0u);
    EXPECT_EQ(terminal_.starts, 0);

    // The second half reuses the fixture, so the first half's calls must go before the logs are
    // compared.
    syscalls_.calls.clear();
    const ProgramOptions refusing =
        options_with_step(syscalls_.calls, "/etc/tcmon/tcmon.toml:1:1: unknown key \"x\"", true);
    // A bad set-up file exits with 1 and without the "Try" line, as the command line itself was
    // good.
    expect_early_exit(start_program("tcmon", {"--board=devport"}, refusing, tcmon_ports, platform_),
                      1, Stream::standard_error,
                      "tcmon: /etc/tcmon/tcmon.toml:1:1: unknown key \"x\"\n");
    EXPECT_EQ(syscalls_.calls, in_order({}, {"show setup"})) << "no /dev/port opened";
    EXPECT_EQ(terminal_.starts, 0);
}

TEST_F(StartProgramTest, EndHooksRunOnceBeforeTheProcessEnds) {
    StartResult started = start({"--board=sim"});
    ASSERT_NE(started.run, nullptr);
    EXPECT_FALSE(started.run->has_work_without_terminal());
    std::vector<std::string> events;
    started.run->at_end([&events] { events.push_back("first hook"); });
    started.run->at_end([&events] { events.push_back("second hook"); });
    // The fake process throws ProcessExited in place of ending the test, so the exit code can be
    // noted after whatever the hooks added.
    try {
        started.run->end().end_program();
    } catch (const console::testing::ProcessExited& exited) {
        events.push_back("exit " + std::to_string(exited.exit_code));
    }
    // A second end finds the hooks run already.
    try {
        started.run->end().end_program();
    } catch (const console::testing::ProcessExited& exited) {
        events.push_back("exit " + std::to_string(exited.exit_code));
    }
    // The hooks run in the order they were added and before the exit. The second end adds its exit
    // alone; had end_program returned without throwing, an "exit 0" would be missing.
    const std::vector<std::string> expected{"first hook", "second hook", "exit 0", "exit 0"};
    EXPECT_EQ(events, expected);
}

}  // namespace
}  // namespace program
