// The real system calls on this machine: the privilege drop works for an ordinary process.
#include "platform/linux/linux_system_calls.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "program/privilege_drop.h"

namespace linux_platform {
namespace {

// A field of /proc/self/status, such as "CapEff".
std::string status_field(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) == 0) {
            const std::size_t start = line.find_first_not_of(" \t", name.size() + 1);
            return start == std::string::npos ? std::string() : line.substr(start);
        }
    }
    return "?";
}

TEST(LinuxSystemCalls, PrivilegeDropLeavesNoCapabilitiesAndNoNewPrivileges) {
    // In a child, so that the test process keeps its own privileges.
    const bool started_as_root = getuid() == 0;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LinuxSystemCalls syscalls;
        std::string error;
        const bool dropped = program::drop_privileges(syscalls, "tcmon", error);
        const bool no_capabilities = status_field("CapEff") == "0000000000000000";
        const bool no_new_privs = prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) == 1;
        // Root gives way to another user, and may empty its bounding set (it has CAP_SETPCAP).
        const bool root_gone = !started_as_root || (getuid() != 0 && geteuid() != 0 &&
                                                    status_field("CapBnd") == "0000000000000000" &&
                                                    status_field("Groups").empty());
        _exit(!dropped ? 1 : !no_capabilities ? 2 : !no_new_privs ? 3 : !root_gone ? 4 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: drop failed, 2: capabilities left, 3: no_new_privs, 4: root's user, bounding set "
           "or groups left";
}

TEST(LinuxSystemCalls, ExecutablePathIsThisBinary) {
    LinuxSystemCalls syscalls;
    const std::string path = syscalls.executable_path();
    EXPECT_NE(path.find("platform_linux_tests"), std::string::npos) << path;
}

TEST(LinuxSystemCalls, APseudoTerminalIsATerminalAndAPipeIsNot) {
    LinuxSystemCalls calls;
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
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
    EXPECT_FALSE(calls.is_terminal(follower)) << "a closed descriptor";
}

}  // namespace
}  // namespace linux_platform
