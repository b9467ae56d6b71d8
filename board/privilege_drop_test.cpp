// The privilege drop through the fake seam: the calls, their order and each failure.
#include "board/privilege_drop.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "board/testing/fake_port_syscalls.h"

namespace board {
namespace {

using testing::FakePortSyscalls;

TEST(DropPrivileges, BackToTheRealIdsWithNoCapabilities) {
    FakePortSyscalls syscalls;  // set-user-id root, run by user 1000, file capabilities
    // Real group 1000, effective and saved 50: both must change, so a drop that left either one
    // behind would show below.
    syscalls.group_ids = {1000, 50, 50};
    std::string error;
    ASSERT_TRUE(drop_privileges(syscalls, "tcmon", error)) << error;
    // Comparing the whole list fixes the order as well as the calls: the group change must precede
    // the user change, which takes away the right to make it. The four id queries do not appear in
    // the fake's log.
    EXPECT_EQ(syscalls.calls, (std::vector<std::string>{
                                  "setresgid(1000, 1000, 1000)",
                                  "setresuid(1000, 1000, 1000)",
                                  "capset(effective 0, permitted 0, inheritable 0)",
                                  "prctl(PR_SET_NO_NEW_PRIVS, 1)",
                              }));
    EXPECT_EQ(syscalls.user_ids.effective, 1000u);
    EXPECT_EQ(syscalls.user_ids.saved, 1000u);
    EXPECT_EQ(syscalls.group_ids.effective, 1000u);
    EXPECT_EQ(syscalls.group_ids.saved, 1000u);
    EXPECT_EQ(syscalls.capabilities.permitted, 0u);
    EXPECT_EQ(syscalls.capabilities.effective, 0u);
    EXPECT_TRUE(syscalls.no_new_privs);
}

TEST(DropPrivileges, EveryFailingStepIsNamed) {
    struct Case {
        // A pointer to member picks which of the fake's calls fails, so one loop can serve every
        // step.
        int FakePortSyscalls::*error_field;
        int error;
        std::string message;
    };
    const Case cases[] = {
        {&FakePortSyscalls::setresgid_error, EPERM,
         "adcview: cannot give up privileges (setresgid: Operation not permitted)"},
        {&FakePortSyscalls::setresuid_error, EAGAIN,
         "adcview: cannot give up privileges (setresuid: Resource temporarily unavailable)"},
        {&FakePortSyscalls::capset_error, EPERM,
         "adcview: cannot give up privileges (capset: Operation not permitted)"},
        {&FakePortSyscalls::prctl_error, EINVAL,
         "adcview: cannot give up privileges (prctl: Invalid argument)"},
    };
    for (const auto& c : cases) {
        // A new fake for each case, so that only the one chosen call fails and the steps before it
        // succeed.
        FakePortSyscalls syscalls;
        syscalls.*c.error_field = c.error;
        std::string error;
        EXPECT_FALSE(drop_privileges(syscalls, "adcview", error));
        // The text in brackets after the call's name comes from strerror, so the expected messages
        // depend on the C library's wording.
        EXPECT_EQ(error, c.message);
    }
}

TEST(DropPrivileges, IdsThatDidNotChangeAreAFailure) {
    FakePortSyscalls syscalls;
    // The set calls report success but leave the ids alone, so only the final comparison of the
    // ids read back can catch it. No call failed, which is why the message names none.
    syscalls.ids_ignore_set_calls = true;
    std::string error;
    EXPECT_FALSE(drop_privileges(syscalls, "tcmon", error));
    EXPECT_EQ(error, "tcmon: cannot give up privileges (the user and group ids did not change)");
}

}  // namespace
}  // namespace board
