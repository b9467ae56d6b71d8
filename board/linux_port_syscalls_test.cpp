// The real system calls on this machine: the privilege drop works for an ordinary process.
#include "board/linux_port_syscalls.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "board/privilege_drop.h"

namespace board {
namespace {

std::string effective_capabilities() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("CapEff:", 0) == 0) {
            return line.substr(line.find_first_not_of(" \t", 7));
        }
    }
    return "?";
}

TEST(LinuxPortSyscalls, PrivilegeDropLeavesNoCapabilitiesAndNoNewPrivileges) {
    // In a child, so that the test process keeps its own privileges.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LinuxPortSyscalls syscalls;
        std::string error;
        const bool dropped = drop_privileges(syscalls, "tcmon", error);
        const bool no_capabilities = effective_capabilities() == "0000000000000000";
        const bool no_new_privs = prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) == 1;
        _exit(dropped ? (no_capabilities ? (no_new_privs ? 0 : 3) : 2) : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: drop failed, 2: capabilities left, 3: no_new_privs";
}

TEST(LinuxPortSyscalls, ExecutablePathIsThisBinary) {
    LinuxPortSyscalls syscalls;
    const std::string path = syscalls.executable_path();
    EXPECT_NE(path.find("board_tests"), std::string::npos) << path;
}

}  // namespace
}  // namespace board
