// Start-up through the fake system calls and the fake terminal: what each way out prints and
// exits with, and the order of ports, privilege drop and terminal.
#include "program/program_run.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "adcview/viewer_options.h"
#include "board/testing/program_ports.h"
#include "core/error_stop.h"
#include "core/testing/fake_system_calls.h"
#include "core/testing/manual_clock.h"
#include "files/testing/fake_file_system.h"
#include "program/command_line.h"
#include "program/testing/fake_terminal.h"
#include "program/version.h"
#include "tcmon/monitor_options.h"

namespace program {
namespace {

using board::testing::adcview_ports;
using board::testing::tcmon_ports;
using core::testing::FakeSystemCalls;
using core::testing::privilege_drop_calls;
using testing::FakeTerminalFactory;
using Stream = EarlyExit::Stream;

const std::string try_tcmon_help = "Try 'tcmon --help' for more information.\n";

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
        EXPECT_EQ(core::installed_error_stop(), nullptr);
        EXPECT_EQ(syscalls_.port_accesses, 0u);
    }

    FakeSystemCalls syscalls_;
    FakeTerminalFactory terminal_{&syscalls_.calls};
    FakeTerminalFactory headless_{&syscalls_.calls};
    core::testing::ManualClock clock_;
    StartupPlatform platform_{syscalls_, terminal_, clock_,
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
         "tcmon: unknown board \"simulated\": use ports, devport, sim, sim:SCENE, comedi or "
         "comedi:DEVICE\n" +
             try_tcmon_help},
        {{"--board=sim:7=70000"},
         2,
         Stream::standard_error,
         "tcmon: bad scene item \"7=70000\": sample must be 0 to 65535\n" + try_tcmon_help},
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
        FakeSystemCalls syscalls;
        FakeTerminalFactory terminal(&syscalls.calls);
        core::testing::ManualClock clock;
        StartupPlatform platform{syscalls, terminal, clock, [&syscalls] {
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
        EXPECT_EQ(terminal.clock, &clock);  // the terminal times by the run's one clock
        EXPECT_EQ(terminal.session->view_.presents_now, 0);
        EXPECT_EQ(terminal.session->view_.presents_if_due, 0);
        EXPECT_EQ(core::installed_error_stop(), &result.run->end());

        result.run.reset();
        EXPECT_EQ(core::installed_error_stop(), nullptr);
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

TEST_F(StartProgramTest, AFailedDropRefusesWithExit1AndGivesTheBoardBack) {
    for (std::string_view board : {"--board=ports", "--board=devport", "--board=sim"}) {
        SCOPED_TRACE(board);
        FakeSystemCalls syscalls;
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
    options.read = [&calls, refusal, only_shows_setup](const std::vector<GivenOption>&) {
        OptionsReading reading;
        reading.plan.has_work_without_terminal = !only_shows_setup;
        reading.plan.only_shows_setup = only_shows_setup;
        reading.plan.after_drop = [&calls, refusal, only_shows_setup](std::string_view, StartPlan&,
                                                                      std::string& text,
                                                                      std::string& error) {
            calls.push_back(only_shows_setup ? "show setup" : "open named files");
            text = "conversion = \"table\"\n";
            error = refusal;
            return refusal.empty();
        };
        return reading;
    };
    return options;
}

TEST_F(StartProgramTest, NamedFilesOpenAfterTheDropAndBeforeTheTerminal) {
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
    EXPECT_EQ(syscalls_.calls, in_order({}, {"open named files"}));
}

TEST_F(StartProgramTest, ACheckOfTheSetUpTakesNoPortAndReadsAfterTheDrop) {
    expect_early_exit(start_program("tcmon", {}, options_with_step(syscalls_.calls, "", true),
                                    tcmon_ports, platform_),
                      0, Stream::standard_output, "conversion = \"table\"\n");
    EXPECT_EQ(syscalls_.calls, in_order({}, {"show setup"}));
    EXPECT_EQ(syscalls_.port_accesses, 0u);
    EXPECT_EQ(terminal_.starts, 0);

    syscalls_.calls.clear();
    const ProgramOptions refusing =
        options_with_step(syscalls_.calls, "/etc/tcmon/tcmon.toml:1:1: unknown key \"x\"", true);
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
    const std::vector<std::string> expected{"first hook", "second hook", "exit 0", "exit 0"};
    EXPECT_EQ(events, expected);
}

TEST_F(StartProgramTest, AnAddressOnTheCommandLineAsksForItsThreePortsOnly) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::vector<std::string> calls;
        board::PortRange ports;
    };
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
        FakeSystemCalls syscalls;
        FakeTerminalFactory terminal(&syscalls.calls);
        core::testing::ManualClock clock;
        StartupPlatform platform{syscalls, terminal, clock, [&syscalls] {
                                     syscalls.calls.push_back("real arithmetic settings");
                                 }};
        adcview::ViewerOptions options;
        StartResult result =
            start_program("adcview", c.arguments, adcview::viewer_program_options(options),
                          adcview_ports, platform);
        ASSERT_NE(result.run, nullptr) << result.early_exit.text;
        EXPECT_EQ(syscalls.calls, c.calls);
        EXPECT_EQ(syscalls.ports_enabled.count(), c.ports.port_count());
        EXPECT_TRUE(syscalls.ports_enabled[c.ports.first_port]);
        EXPECT_TRUE(syscalls.ports_enabled[c.ports.last_port]);
        EXPECT_EQ(syscalls.port_accesses, 0u);
    }
}

TEST_F(StartProgramTest, EachProgramsOptionsAreItsOwn) {
    const std::string try_adcview_help = "Try 'adcview --help' for more information.\n";
    struct Case {
        std::string_view program_name;
        std::vector<std::string_view> arguments;
        std::string first_line;  // of the text on standard error, before where to read more
    };
    const Case cases[] = {
        {"adcview", {"--address=798"}, "adcview: 769 <= ADC <= 797"},
        {"adcview", {"--board=sim", "--address=1E39"}, "adcview: Overflow\nRedo from start"},
        {"adcview", {"--address=797", "--address=797"}, "adcview: --address given more than once"},
        {"adcview", {"--type=K"}, "adcview: unknown argument \"--type=K\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        adcview::ViewerOptions options;
        expect_early_exit(
            start_program(c.program_name, c.arguments, adcview::viewer_program_options(options),
                          adcview_ports, platform_),
            2, Stream::standard_error, c.first_line + "\n" + try_adcview_help);
        EXPECT_EQ(syscalls_.calls, std::vector<std::string>{});
        EXPECT_EQ(terminal_.starts, 0);
    }

    // tcmon's refusals name tcmon; adcview's option is unknown to it.
    for (std::string_view argument : {"--address=797", "--type=X", "--conversion=its", "--log="}) {
        SCOPED_TRACE(argument);
        files::testing::FakeFileSystem files;
        tcmon::MonitorOptions options(files);
        const StartResult result =
            start_program("tcmon", {argument}, options.program_options(), tcmon_ports, platform_);
        ASSERT_EQ(result.run, nullptr);
        EXPECT_EQ(result.early_exit.exit_code, 2);
        EXPECT_EQ(result.early_exit.text.substr(result.early_exit.text.find('\n') + 1),
                  try_tcmon_help);
        EXPECT_EQ(terminal_.starts, 0);
    }
    EXPECT_EQ(syscalls_.calls, std::vector<std::string>{});
}

TEST_F(StartProgramTest, AHeadlessRunTakesTheHeadlessSessionInPlaceOfTheTerminal) {
    FakeTerminalFactory& headless = headless_;
    platform_.headless_factory = &headless_;
    for (const bool headless_run : {true, false}) {
        SCOPED_TRACE(headless_run);
        files::testing::FakeFileSystem files;
        tcmon::MonitorOptions options(files);
        std::vector<std::string_view> arguments{"--board=sim", "--count=2"};
        if (headless_run) {
            arguments.insert(arguments.end(), {"--headless", "--output=json"});
        }
        const int headless_before = headless.starts;
        const int terminal_before = terminal_.starts;
        StartResult result =
            start_program("tcmon", arguments, options.program_options(), tcmon_ports, platform_);
        ASSERT_NE(result.run, nullptr) << result.early_exit.text;
        EXPECT_EQ(headless.starts - headless_before, headless_run ? 1 : 0);
        EXPECT_EQ(terminal_.starts - terminal_before, headless_run ? 0 : 1);
    }
}

TEST_F(StartProgramTest, HelpListsEveryOptionOfTheProgram) {
    adcview::ViewerOptions viewer;
    struct Case {
        std::string_view program_name;
        ProgramOptions options;
        std::vector<std::string_view> option_names;
    };
    Case cases[] = {
        {"tcmon",
         tcmon::monitor_option_texts(),
         {"--board=BOARD", "--type=TYPES", "--conversion=table|its90", "--log=FILE",
          "--metrics=FILE", "--name=NAME", "--headless", "--count=N", "--output=csv|json",
          "--config=FILE", "--check", "--help", "--version",
          "3 a counted or headless run in which the board did not answer"}},
        {"adcview",
         adcview::viewer_program_options(viewer),
         {"--board=BOARD", "--address=N", "--help", "--version"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.program_name);
        const StartResult result =
            start_program(c.program_name, {"--help"}, c.options, tcmon_ports, platform_);
        ASSERT_EQ(result.run, nullptr);
        EXPECT_EQ(result.early_exit.exit_code, 0);
        EXPECT_EQ(result.early_exit.stream, Stream::standard_output);
        const std::string& help = result.early_exit.text;
        for (std::string_view name : c.option_names) {
            EXPECT_NE(help.find(name), std::string::npos) << name;
        }
        for (std::string_view exit_status :
             {"Exit status: 0 ", "       1 a failure", "2 a bad command line", "130 the break stop",
              "128+N ended by signal N"}) {
            EXPECT_NE(help.find(exit_status), std::string::npos) << exit_status;
        }
        // Lines that fit an 80-column terminal.
        std::size_t line_start = 0;
        for (std::size_t end = help.find('\n'); end != std::string::npos;
             line_start = end + 1, end = help.find('\n', line_start)) {
            EXPECT_LE(end - line_start, 80u) << help.substr(line_start, end - line_start);
        }
    }
}

}  // namespace
}  // namespace program
