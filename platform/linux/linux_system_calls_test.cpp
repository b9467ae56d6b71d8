// The real system calls on this machine.
#include "platform/linux/linux_system_calls.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace linux_platform {
namespace {

// A field of /proc/self/status, such as "CapEff".
TEST(LinuxSystemCalls, ExecutablePathIsThisBinary) {
    // Runs LinuxSystemCalls against the real system instead of a fake: one test looks for the test
    // binary's name in its own path, the other tells a pseudo-terminal from a pipe.
    LinuxSystemCalls syscalls;
    const std::string path = syscalls.executable_path();
    EXPECT_NE(path.find("platform_linux_tests"), std::string::npos) << path;
}

TEST(LinuxSystemCalls, APseudoTerminalIsATerminalAndAPipeIsNot) {
    LinuxSystemCalls calls;
    // O_NOCTTY keeps the new terminal from becoming the test process's controlling terminal.
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    // The follower's side stays locked until this call, and opening it before then fails.
    ASSERT_EQ(::unlockpt(terminal), 0);
    const int follower = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);
    ASSERT_GE(follower, 0);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    EXPECT_TRUE(calls.is_terminal(follower));
    EXPECT_FALSE(calls.is_terminal(ends[0]));
    EXPECT_FALSE(calls.is_terminal(ends[1]));
    for (int fd : {follower, terminal, ends[0], ends[1]}) {
        ::close(fd);
    }
    // Nothing may open a descriptor between the loop and this line, or the number could be in use
    // again.
    EXPECT_FALSE(calls.is_terminal(follower)) << "a closed descriptor";
}

}  // namespace
}  // namespace linux_platform
