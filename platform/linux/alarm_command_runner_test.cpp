/*
 * Drives AlarmCommandRunner with real child processes: scripts written on the spot, and a probe
 * program whose path is ALARM_COMMAND_PROBE and whose last argument can pick how it behaves. A
 * test builds a runner, posts events, waits for a file or for wait_until_idle, then compares the
 * files the command left, the lines from take_lines and the counts. Counts and lines are looked at
 * after that wait or after finish, since the runner's thread fills them in as it reaps. The check
 * for leftover children looks at the whole test process, so it comes once the runner is finished
 * or destroyed.
 */
#include "platform/linux/alarm_command_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace linux_platform {
namespace {

using namespace std::chrono_literals;

// A file that cannot be opened gives an empty string rather than an error, so a missing report
// shows up as a failed comparison in the caller.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits for a file the command writes, for at most 20 s.
std::string wait_for_file(const std::filesystem::path& path) {
    // 2000 rounds of 10 ms make up the 20 s.
    for (int i = 0; i < 2000 && !std::filesystem::exists(path); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    return read_file(path);
}

// The fixed fields are the ones the first test looks for in the command's environment, so a change
// here must be made there too. Module 1 with number 3 is expected to arrive as thermocouple 1.3.
alarm_command::AlarmEvent event_of(alarm_command::EventKind kind, int module, int tc_number) {
    alarm_command::AlarmEvent event;
    event.event = kind;
    event.monitor = "kiln";
    event.module = module;
    event.tc_number = tc_number;
    event.name = "zone 1";
    event.kind = "high";
    event.severity = "warning";
    event.value_c = 812.4f;
    event.limit_c = 750.0;
    event.time = "2027-01-04 13:26:01";
    return event;
}

// No child of the test process is left, reaped or not.
bool no_child_left() {
    int status = 0;
    // With WNOHANG, waitpid gives 0 while a child still runs and a pid for one that has ended but
    // was not reaped; only -1 with ECHILD means there is none. It would also take a child away
    // from a runner still at work.
    return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

class AlarmCommandRunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time in separate
        // processes out of each other's folder.
        folder = std::filesystem::temp_directory_path() /
                 ("alarm_runner_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so a folder left by an earlier run is cleared first.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // A shell script of the test's own as the command (the runner itself runs no shell).
    std::string script(const std::string& name, const std::string& body) {
        const auto path = folder / name;
        // The temporary stream closes at the end of this statement, so the script is complete and
        // no longer open for writing when it is spawned.
        std::ofstream(path) << "#!/bin/sh\n" << body << '\n';
        // The runner executes the path directly, so the file needs its execute bit; the #! line is
        // what brings in sh.
        chmod(path.c_str(), 0700);
        return path;
    }

    std::filesystem::path folder;
};

TEST_F(AlarmCommandRunnerTest, TheCommandGetsTheEventAndNothingOfTheMonitorsOwn) {
    // Set before the runner is built, because its constructor takes the copy of the environment
    // that commands inherit.
    setenv("NOTIFY_SOCKET", "/run/systemd/notify", 1);
    setenv("WATCHDOG_USEC", "1000", 1);
    // An ignored signal stays ignored across exec, unlike one with a handler, so this fails unless
    // the spawner resets dispositions.
    signal(SIGUSR1, SIG_IGN);  // the command gets the default again
    const auto report = folder / "report";
    {
        AlarmCommandRunner runner({{ALARM_COMMAND_PROBE, report.string()}, 30s});
        runner.post(event_of(alarm_command::EventKind::begin, 1, 3));
        const std::string text = wait_for_file(report);
        for (const char* line :
             {"env=TCMON_EVENT=begin\n", "env=TCMON_MONITOR=kiln\n", "env=TCMON_THERMOCOUPLE=1.3\n",
              "env=TCMON_NAME=zone 1\n", "env=TCMON_KIND=high\n", "env=TCMON_SEVERITY=warning\n",
              "env=TCMON_VALUE_C=812.4\n", "env=TCMON_LIMIT_C=750.0\n",
              "env=TCMON_TIME=2027-01-04 13:26:01\n", "group_leader=1\n", "fd=0 /dev/null\n"}) {
            EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
        }
        // The runner's thread blocks all signals, so a "blocked=" line would mean that its mask
        // had leaked into the command. 10 is SIGUSR1's number on x86 and ARM.
        for (const char* absent : {"NOTIFY_SOCKET", "WATCHDOG_", "blocked=", "ignored=10\n"}) {
            EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in\n" << text;
        }
        // Only standard input, output and error are open.
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("fd=")) {
                EXPECT_TRUE(line.starts_with("fd=0 ") || line.starts_with("fd=1 ") ||
                            line.starts_with("fd=2 "))
                    << line;
            }
        }
        // The report can exist while the command is still running; the success is counted once it
        // has been reaped.
        EXPECT_TRUE(runner.wait_until_idle(20s));
        EXPECT_EQ(runner.succeeded(), 1u);
    }
    signal(SIGUSR1, SIG_DFL);
    unsetenv("NOTIFY_SOCKET");
    unsetenv("WATCHDOG_USEC");
    EXPECT_TRUE(no_child_left());
}

TEST_F(AlarmCommandRunnerTest, NoShellComesBetweenAPathWithSpacesAndItsArguments) {
    const auto report = folder / "report";
    const auto planted = folder / "planted";
    std::filesystem::create_directories(folder / "lab tools");
    std::filesystem::copy_file(ALARM_COMMAND_PROBE, folder / "lab tools" / "notify me");
    // Three ways to make a shell run touch: $(), backticks and a semicolon. Had a shell parsed the
    // argument, the planted file would exist.
    const std::string tricky = "$(touch " + planted.string() + ") `touch " + planted.string() +
                               "`; touch " + planted.string();
    AlarmCommandRunner runner(
        {{(folder / "lab tools" / "notify me").string(), report.string(), "ok", tricky}, 30s});
    runner.post(event_of(alarm_command::EventKind::begin, 0, 1));
    const std::string text = wait_for_file(report);
    EXPECT_NE(text.find("arg=" + tricky + "\n"), std::string::npos) << text;
    EXPECT_TRUE(runner.wait_until_idle(20s));
    // Checked after the wait, when the command has ended and can no longer create the file.
    EXPECT_FALSE(std::filesystem::exists(planted));
}

TEST_F(AlarmCommandRunnerTest, ACommandThatFailsOrHangsIsReportedAndTheHangingOneKilled) {
    const auto report = folder / "report";
    // The hanging command leaves a grandchild in its group: the timeout ends that too.
    const std::string hang =
        script("hang", "sleep 600 & echo $! > " + (folder / "grandchild").string() + "\nwait");
    {
        AlarmCommandRunner failing({{ALARM_COMMAND_PROBE, report.string(), "fail"}, 30s});
        failing.post(event_of(alarm_command::EventKind::end, 0, 2));
        // post clears the idle flag before it returns, so this wait cannot be satisfied by the
        // state from before the event.
        EXPECT_TRUE(failing.wait_until_idle(20s));
        EXPECT_EQ(failing.take_lines(),
                  std::vector<std::string>{"alarm command for TC 0.2 (end) exited with status 3"});
    }
    {
        AlarmCommandRunner hanging({{hang}, 1s});
        hanging.post(event_of(alarm_command::EventKind::begin, 1, 6));
        EXPECT_TRUE(hanging.wait_until_idle(20s));
        EXPECT_EQ(hanging.take_lines(),
                  std::vector<std::string>{"alarm command for TC 1.6 (begin) killed after 1 s"});
        EXPECT_EQ(hanging.failed(), 1u);
    }
    const pid_t grandchild = std::stoi(read_file(folder / "grandchild"));
    // Reparented to init, which reaps it once SIGTERM ends it.
    for (int i = 0; i < 2000 && kill(grandchild, 0) == 0; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    // Signal 0 only asks whether the process exists, and an unreaped one still counts, hence the
    // polling above.
    EXPECT_NE(kill(grandchild, 0), 0) << "the command's group outlived its timeout";
    EXPECT_TRUE(no_child_left());
}

TEST_F(AlarmCommandRunnerTest, OneThermocouplesEventsRunInOrder) {
    const auto events = folder / "events";
    const std::string command =
        script("append", "echo \"$TCMON_EVENT $TCMON_KIND\" >> " + events.string() + "\nsleep 0.2");
    AlarmCommandRunner runner({{command}, 30s});
    runner.post(event_of(alarm_command::EventKind::begin, 0, 5));
    auto change = event_of(alarm_command::EventKind::change, 0, 5);
    change.kind = "no_reading";
    runner.post(change);
    EXPECT_TRUE(runner.wait_until_idle(20s));
    // Posted after the first two have run, so that it cannot supersede the change while that one
    // still waits.
    runner.post(event_of(alarm_command::EventKind::end, 0, 5));
    EXPECT_TRUE(runner.wait_until_idle(20s));
    EXPECT_EQ(read_file(events), "begin high\nchange no_reading\nend high\n");
}

TEST_F(AlarmCommandRunnerTest, AFloodOfFlappingAlarmsLeavesNoChildAndCountsWhatWasSuperseded) {
    const std::string command = script("slow", "sleep 0.3");
    {
        AlarmCommandRunner runner({{command}, 30s});
        for (int i = 0; i < 1000; ++i) {
            // Spreads the events over 12 thermocouples, modules 0 and 1 with numbers 1 to 6: i = 7
            // gives 7 % 12 / 6 = 1 and 7 % 6 + 1 = 2, so TC 1.2.
            runner.post(event_of(
                i % 2 == 0 ? alarm_command::EventKind::begin : alarm_command::EventKind::end,
                i % 12 / 6, i % 6 + 1));
        }
        EXPECT_TRUE(runner.wait_until_idle(60s));
        // Every event either ran or was counted as superseded, in lines of that form.
        std::uint64_t superseded = 0;
        for (const std::string& line : runner.take_lines()) {
            ASSERT_TRUE(line.starts_with("alarm command: ") && line.ends_with(" superseded"))
                << line;
            // "alarm command: " is 15 characters long; stoull reads the count after it and stops
            // at the space. The sum relies on no line having been dropped, and the runner keeps
            // the newest 64.
            superseded += std::stoull(line.substr(15));
        }
        EXPECT_EQ(runner.succeeded() + superseded, 1000u);
        // At least each thermocouple's first and last event ran, and most were superseded.
        EXPECT_GE(runner.succeeded(), 12u);
        EXPECT_GE(superseded, 900u);
    }
    EXPECT_TRUE(no_child_left());
}

TEST_F(AlarmCommandRunnerTest, TheEndStopsARunningCommandWithinItsBound) {
    const auto report = folder / "report";
    // The 600 s timeout lies far beyond the test, so it is finish that ends the command.
    AlarmCommandRunner runner({{ALARM_COMMAND_PROBE, report.string(), "hang"}, 600s});
    runner.post(event_of(alarm_command::EventKind::begin, 0, 1));
    // Makes sure the command is running before the end is asked for.
    wait_for_file(report);
    const auto before = std::chrono::steady_clock::now();
    runner.finish();
    const auto took = std::chrono::steady_clock::now() - before;
    // The lower bound shows that the command was given its grace, the upper one that a hanging
    // command cannot hold up the end.
    EXPECT_GE(took, 5s);
    EXPECT_LT(took, 9s);
    // finish joins the thread, which adds its last reports before it ends, so the line is already
    // there.
    EXPECT_EQ(runner.take_lines(),
              std::vector<std::string>{"alarm command for TC 0.1 (begin) stopped at the end of "
                                       "the run"});
    EXPECT_TRUE(no_child_left());
}

TEST_F(AlarmCommandRunnerTest, CapturedOutputComesBackAsLinesWithoutControlCharacters) {
    const auto report = folder / "report";
    AlarmCommandRunner runner(
        {{ALARM_COMMAND_PROBE, report.string(), "say"}, 30s, CommandOutput::captured});
    runner.post(event_of(alarm_command::EventKind::begin, 0, 1));
    EXPECT_TRUE(runner.wait_until_idle(20s));
    // Each control character becomes one space, so the printable rest of an escape sequence, here
    // [2J, stays as harmless text. Output left in the pipe is read before the runner turns idle,
    // so no line is still to come.
    EXPECT_EQ(runner.take_lines(), (std::vector<std::string>{"told the lab", "and [2Jits log"}));
}

}  // namespace
}  // namespace linux_platform
