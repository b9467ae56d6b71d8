// The privilege drop on the real system calls of this machine: an ordinary process, or root,
// ends with no capability and no way to gain one.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/linux/linux_system_calls.h"
#include "program/privilege_drop.h"

namespace tcmon {
namespace {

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

TEST(RealPrivilegeDrop, LeavesNoCapabilitiesAndNoNewPrivileges) {
    // In a child, so that the test process keeps its own privileges.
    const bool started_as_root = getuid() == 0;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        linux_platform::LinuxSystemCalls syscalls;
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

}  // namespace
}  // namespace tcmon
