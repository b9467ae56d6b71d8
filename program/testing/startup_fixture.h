// Start-up on the fake system calls and the fake terminal, for the tests of start-up and of
// each program's options read through it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_stop.h"
#include "core/testing/fake_system_calls.h"
#include "core/testing/manual_clock.h"
#include "program/program_run.h"
#include "program/testing/fake_terminal.h"

namespace program::testing {

// The calls in order, the drop's among them, with the terminal's start and the arithmetic
// settings noted in the same log.
inline std::vector<std::string> in_order(std::vector<std::string> before_drop,
                                         std::vector<std::string> after_drop) {
    const auto& drop = core::testing::privilege_drop_calls;
    before_drop.insert(before_drop.end(), drop.begin(), drop.end());
    before_drop.insert(before_drop.end(), after_drop.begin(), after_drop.end());
    return before_drop;
}

class StartupFixture : public ::testing::Test {
  protected:
    void expect_early_exit(const StartResult& result, int exit_code, EarlyExit::Stream stream,
                           const std::string& text) {
        ASSERT_EQ(result.run, nullptr);
        EXPECT_EQ(result.early_exit.exit_code, exit_code);
        EXPECT_EQ(result.early_exit.stream, stream);
        EXPECT_EQ(result.early_exit.text, text);
        EXPECT_EQ(core::installed_error_stop(), nullptr);
        EXPECT_EQ(syscalls_.port_accesses, 0u);
    }

    core::testing::FakeSystemCalls syscalls_;
    FakeTerminalFactory terminal_{&syscalls_.calls};
    FakeTerminalFactory headless_{&syscalls_.calls};
    core::testing::ManualClock clock_;
    StartupPlatform platform_{syscalls_, terminal_, clock_,
                              [this] { syscalls_.calls.push_back("real arithmetic settings"); }};
};

// What every program's --help says of the exit statuses, and that its lines fit 80 columns.
inline void expect_help_of_a_program(const std::string& help) {
    for (std::string_view exit_status :
         {"Exit status: 0 ", "       1 a failure", "2 a bad command line", "130 the break stop",
          "128+N ended by signal N"}) {
        EXPECT_NE(help.find(exit_status), std::string::npos) << exit_status;
    }
    std::size_t line_start = 0;
    for (std::size_t end = help.find('\n'); end != std::string::npos;
         line_start = end + 1, end = help.find('\n', line_start)) {
        EXPECT_LE(end - line_start, 80u) << help.substr(line_start, end - line_start);
    }
}

}  // namespace program::testing
