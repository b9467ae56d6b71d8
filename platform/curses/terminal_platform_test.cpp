// The terminal platform's start on the system-call seam: which streams are terminals and TERM
// come from the seam, and a failure to set up the signal handlers or the terminal's mode stops
// the start with its reason.
#include "platform/curses/terminal_platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/testing/fake_system_calls.h"
#include "core/testing/manual_clock.h"

namespace curses {
namespace {

struct Start {
    std::unique_ptr<TerminalPlatform> platform;
    std::string error;
};

Start start_on(core::testing::FakeSystemCalls& system_calls) {
    static screen::CellBuffer cells;
    static core::testing::ManualClock clock;
    Start started;
    started.platform = TerminalPlatform::start(cells, clock, system_calls, started.error);
    return started;
}

// Runs a start in a process of its own (the signal handlers' wake pipe is made once a process,
// and a start that succeeded has made it), which prints the start's error and exits 0 when the
// start failed.
void start_alone(core::testing::FakeSystemCalls& system_calls, void (*before)()) {
    before();
    const Start started = start_on(system_calls);
    std::fprintf(stderr, "%s", started.error.c_str());
    std::_Exit(started.platform ? 1 : 0);
}

TEST(TerminalPlatformStart, WithNoStreamATerminalNoScreenIsShownAndNoKeyIsWaitedFor) {
    core::testing::FakeSystemCalls system_calls;
    const Start started = start_on(system_calls);
    ASSERT_NE(started.platform, nullptr) << started.error;
    EXPECT_FALSE(started.platform->output().shows_screen());
    EXPECT_EQ(started.platform->final_wait(), console::FinalWait::none);
}

TEST(TerminalPlatformStart, TermComesFromTheSeam) {
    ::setenv("TERM", "xterm", 1);  // the process's own, which the start must not read
    core::testing::FakeSystemCalls system_calls;
    system_calls.terminals = {STDOUT_FILENO};
    EXPECT_EQ(start_on(system_calls).error,
              "TERM is not set: the terminal type is needed to draw the screen");
    system_calls.environment["TERM"] = "no-such-terminal-type";
    EXPECT_EQ(start_on(system_calls).error,
              "unknown terminal type \"no-such-terminal-type\" (TERM): no terminfo entry for it");
}

TEST(TerminalPlatformStart, SignalHandlersThatCannotBeSetUpStopTheStart) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    core::testing::FakeSystemCalls system_calls;
    system_calls.pipe_error = EMFILE;  // no descriptor left for the wake pipe
    EXPECT_EXIT(start_alone(system_calls, [] {}), testing::ExitedWithCode(0),
                "^cannot set up the signal handlers: Too many open files$");
}

TEST(TerminalPlatformStart, ATerminalModeThatCannotBeSetStopsTheStart) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    core::testing::FakeSystemCalls system_calls;
    system_calls.terminals = {STDIN_FILENO};  // but it is /dev/null: tcgetattr refuses it
    const auto input_from_null = [] {
        const int null_fd = ::open("/dev/null", O_RDONLY);
        ::dup2(null_fd, STDIN_FILENO);
        ::close(null_fd);
    };
    EXPECT_EXIT(start_alone(system_calls, input_from_null), testing::ExitedWithCode(0),
                "^cannot set the terminal's mode for the run: Inappropriate ioctl for device$");
}

}  // namespace
}  // namespace curses
