// Closed standard descriptors get /dev/null before start-up opens anything, so the board's
// device can never land on one of them.
#include "program/standard_descriptors.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "board/testing/program_ports.h"
#include "core/testing/fake_system_calls.h"
#include "core/testing/manual_clock.h"
#include "program/program_run.h"
#include "program/testing/fake_terminal.h"

namespace program {
namespace {

using board::testing::tcmon_ports;
using core::testing::FakeSystemCalls;

TEST(EnsureStandardDescriptors, EachClosedOneGetsDevNullInItsPlace) {
    struct Case {
        std::vector<int> closed;
        std::vector<std::string> calls;
    };
    // Descriptor 0 is opened for reading, 1 and 2 for writing, in rising order. With none closed,
    // nothing is opened.
    const Case cases[] = {
        {{}, {}},
        {{0}, {"open(/dev/null, read)"}},
        {{1}, {"open(/dev/null, write)"}},
        {{2}, {"open(/dev/null, write)"}},
        {{0, 1, 2}, {"open(/dev/null, read)", "open(/dev/null, write)", "open(/dev/null, write)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closed.size());
        FakeSystemCalls syscalls;
        // The fake starts with 0, 1 and 2 open; erasing an entry makes that descriptor closed.
        for (int fd : c.closed) {
            syscalls.descriptors.erase(fd);
        }
        std::string error;
        ASSERT_TRUE(ensure_standard_descriptors(syscalls, "tcmon", error)) << error;
        EXPECT_EQ(syscalls.calls, c.calls);
        for (int fd : c.closed) {
            EXPECT_EQ(syscalls.descriptors[fd], "/dev/null") << fd;
        }
        // Three entries in the end mean that each gap was filled and no extra descriptor was left
        // open above 2.
        EXPECT_EQ(syscalls.descriptors.size(), 3u);
    }
}

TEST(EnsureStandardDescriptors, ANullDeviceThatCannotBeOpenedIsAFailure) {
    FakeSystemCalls syscalls;
    // Only descriptor 1 is closed, so the message must name standard output. It has no line end
    // here; start-up adds one, as the last test shows.
    syscalls.descriptors.erase(1);
    syscalls.null_open_error = ENOENT;
    std::string error;
    EXPECT_FALSE(ensure_standard_descriptors(syscalls, "adcview", error));
    EXPECT_EQ(error,
              "adcview: standard output is closed and /dev/null cannot stand in for it (No such "
              "file or directory)");
}

// Through start-up: with standard output closed, /dev/port comes after the stand-in, above 2;
// and a refusal stops before the command line is even read.
TEST(EnsureStandardDescriptors, StartUpOpensTheStandInFirstAndThePortDeviceAbove2) {
    FakeSystemCalls syscalls;
    // With 1 free, /dev/port would land on it if it were opened first, as an open takes the lowest
    // free descriptor.
    syscalls.descriptors.erase(1);
    testing::FakeTerminalFactory terminal(&syscalls.calls);
    core::testing::ManualClock clock;
    StartupPlatform platform{syscalls, terminal, clock, [] {}};
    StartResult result = start_program("tcmon", {"--board=devport"}, tcmon_ports, platform);
    ASSERT_NE(result.run, nullptr) << result.early_exit.text;
    // The two entries indexed below must exist.
    ASSERT_GE(syscalls.calls.size(), 2u);
    EXPECT_EQ(syscalls.calls[0], "open(/dev/null, write)");
    EXPECT_EQ(syscalls.calls[1], "open(/dev/port)");
    EXPECT_EQ(syscalls.descriptors[1], "/dev/null");
    // With 0 to 2 all taken again, the lowest free descriptor is 3.
    EXPECT_EQ(syscalls.descriptors[3], "/dev/port");

    FakeSystemCalls refusing;
    refusing.descriptors.erase(0);
    refusing.null_open_error = EACCES;
    testing::FakeTerminalFactory unused_terminal;
    StartupPlatform refusing_platform{refusing, unused_terminal, clock, [] {}};
    // The unknown argument would give exit 2 if it were read, so the exit 1 expected below proves
    // that the descriptors are checked before it.
    const StartResult refused =
        start_program("tcmon", {"--frobnicate"}, tcmon_ports, refusing_platform);
    ASSERT_EQ(refused.run, nullptr);
    EXPECT_EQ(refused.early_exit.exit_code, 1);
    EXPECT_EQ(refused.early_exit.stream, EarlyExit::Stream::standard_error);
    EXPECT_EQ(refused.early_exit.text,
              "tcmon: standard input is closed and /dev/null cannot stand in for it (Permission "
              "denied)\n");
    EXPECT_EQ(unused_terminal.starts, 0);
}

}  // namespace
}  // namespace program
