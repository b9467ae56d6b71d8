// The privilege drop through the fake seam: the calls, their order, the user that root gives way
// to, the bounding set, and each failure.
#include "program/privilege_drop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <optional>

#include "core/testing/fake_system_calls.h"

namespace program {
namespace {

using core::testing::FakeSystemCalls;

// With a real user id of 1000, user_to_run_as returns the real user and group at once, without
// looking at SUDO_UID, SUDO_GID or the account nobody.
TEST(DropPrivileges, BackToTheRealIdsWithNoCapabilities) {
    core::testing::FakeSystemCalls
        syscalls;  // set-user-id root, run by user 1000, file capabilities
    // The real group is 1000 while the effective and saved ones are 50, so the drop has to bring
    // all three back to the real one.
    syscalls.group_ids = {1000, 50, 50};
    std::string error;
    ASSERT_TRUE(drop_privileges(syscalls, "tcmon", error)) << error;
    // The whole list is compared, so the order counts: the group ids change while the process may
    // still change them, then the user ids. There is no setgroups entry because the real user is
    // not root.
    EXPECT_EQ(syscalls.calls, (std::vector<std::string>{
                                  "setresgid(1000, 1000, 1000)",
                                  "setresuid(1000, 1000, 1000)",
                                  "capset(effective 0, permitted 0, inheritable 0)",
                                  "prctl(PR_SET_NO_NEW_PRIVS, 1)",
                              }));
    EXPECT_EQ(syscalls.user_ids.effective, 1000u);
    // The saved id matters as much as the effective one: a saved 0 would let the process switch
    // its effective id back to root.
    EXPECT_EQ(syscalls.user_ids.saved, 1000u);
    EXPECT_EQ(syscalls.group_ids.effective, 1000u);
    EXPECT_EQ(syscalls.group_ids.saved, 1000u);
    EXPECT_EQ(syscalls.capabilities.permitted, 0u);
    EXPECT_EQ(syscalls.capabilities.effective, 0u);
    EXPECT_TRUE(syscalls.no_new_privs);
    // While still root in effect, the bounding set went too; the user's own groups stay.
    EXPECT_EQ(syscalls.bounding_set, 0u);
    EXPECT_EQ(syscalls.supplementary_groups, (std::vector<gid_t>{4, 27}));
}

// The fake as root itself: every id 0, with root's groups and every capability.
core::testing::FakeSystemCalls run_by_root() {
    core::testing::FakeSystemCalls syscalls;
    syscalls.user_ids = {0, 0, 0};
    syscalls.group_ids = {0, 0, 0};
    // Groups are filled in so that clearing them leaves a visible difference.
    syscalls.supplementary_groups = {0, 1, 2};
    return syscalls;
}

TEST(DropPrivileges, RootGivesWayToTheSudoUserOrElseNobody) {
    // An empty optional means that the variable or account is absent, which differs from a
    // variable set to the empty string; the table has a row for each.
    struct Case {
        const char* what;
        std::optional<std::string> sudo_uid;
        std::optional<std::string> sudo_gid;
        std::optional<core::Account> nobody;  // the system's account called nobody, if any
        core::Account expected;
    };
    const core::Account nobody{65534, 65534};
    // Both sudo ids must pass id_from_environment, or neither is used. "+1001" and "-1" fail on
    // their first character, "1001x" parses to 1001 but stops before the end, 4294967295 parses
    // but equals the 32-bit maximum, and 4294967296 overflows. The row with 99 and 98 proves that
    // the account's own ids are taken, since they differ from the built-in 65534.
    const Case cases[] = {
        {"sudo's user", "1001", "1002", nobody, {1001, 1002}},
        {"no sudo", std::nullopt, std::nullopt, nobody, nobody},
        {"nobody with its own ids", std::nullopt, std::nullopt, core::Account{99, 98}, {99, 98}},
        {"no account called nobody", std::nullopt, std::nullopt, std::nullopt, nobody},
        {"an account nobody that is root", std::nullopt, std::nullopt, core::Account{0, 0}, nobody},
        {"SUDO_UID 0", "0", "1002", nobody, nobody},
        {"SUDO_GID 0", "1001", "0", nobody, nobody},
        {"SUDO_GID missing", "1001", std::nullopt, nobody, nobody},
        {"SUDO_UID empty", "", "1002", nobody, nobody},
        {"SUDO_UID not a number", "alice", "1002", nobody, nobody},
        {"SUDO_UID with a tail", "1001x", "1002", nobody, nobody},
        {"SUDO_UID signed", "+1001", "1002", nobody, nobody},
        {"SUDO_UID negative", "-1", "1002", nobody, nobody},
        {"SUDO_UID the no-id value", "4294967295", "1002", nobody, nobody},
        {"SUDO_UID too big", "4294967296", "1002", nobody, nobody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::testing::FakeSystemCalls syscalls = run_by_root();
        if (c.sudo_uid) {
            syscalls.environment["SUDO_UID"] = *c.sudo_uid;
        }
        if (c.sudo_gid) {
            syscalls.environment["SUDO_GID"] = *c.sudo_gid;
        }
        // Any account the fake starts with is removed, so that the lookup of nobody finds just
        // what the row gives.
        syscalls.accounts.clear();
        if (c.nobody) {
            syscalls.accounts["nobody"] = *c.nobody;
        }
        std::string error;
        ASSERT_TRUE(drop_privileges(syscalls, "tcmon", error)) << error;
        const std::string uid = std::to_string(c.expected.uid);
        const std::string gid = std::to_string(c.expected.gid);
        // As the real user is root, setgroups comes first, ahead of both id changes that would
        // take away the right to make it.
        EXPECT_EQ(syscalls.calls, (std::vector<std::string>{
                                      "setgroups(0)",
                                      "setresgid(" + gid + ", " + gid + ", " + gid + ")",
                                      "setresuid(" + uid + ", " + uid + ", " + uid + ")",
                                      "capset(effective 0, permitted 0, inheritable 0)",
                                      "prctl(PR_SET_NO_NEW_PRIVS, 1)",
                                  }));
        EXPECT_EQ(syscalls.user_ids.saved, c.expected.uid);
        EXPECT_EQ(syscalls.group_ids.saved, c.expected.gid);
        EXPECT_TRUE(syscalls.supplementary_groups.empty());
        EXPECT_EQ(syscalls.bounding_set, 0u);
        EXPECT_EQ(syscalls.capabilities.permitted, 0u);
        EXPECT_TRUE(syscalls.no_new_privs);
    }
}

TEST(DropPrivileges, ABinaryWithOnlyCapSysRawioKeepsTheBoundingSetAndSucceeds) {
    // Bit 17 of the capability mask is the one held here. CAP_SETPCAP is not held, so the first
    // attempt to drop from the bounding set gives EPERM, which empty_bounding_set treats as a
    // reason to stop, not as a failure.
    constexpr std::uint64_t cap_sys_rawio = 1ull << 17;
    core::testing::FakeSystemCalls syscalls;
    syscalls.user_ids = {1000, 1000, 1000};
    syscalls.capabilities = {cap_sys_rawio, cap_sys_rawio, 0};
    const std::uint64_t bounding_set_before = syscalls.bounding_set;
    std::string error;
    ASSERT_TRUE(drop_privileges(syscalls, "tcmon", error)) << error;
    EXPECT_EQ(syscalls.calls, core::testing::privilege_drop_calls);
    EXPECT_EQ(syscalls.bounding_set, bounding_set_before);  // EPERM: not this process's to drop
    EXPECT_EQ(syscalls.capabilities.effective, 0u);
    EXPECT_EQ(syscalls.capabilities.permitted, 0u);
}

TEST(DropPrivileges, EveryFailingStepIsNamed) {
    struct Case {
        // A pointer to member picks which of the fake's error fields a row sets, so one loop can
        // make a different step fail each time.
        int core::testing::FakeSystemCalls::*error_field;
        int error;
        std::string message;
    };
    // The rows follow the order of the drop. The bounding set fails with EIO because EINVAL and
    // EPERM from that call count as success and would let the drop go on.
    const Case cases[] = {
        {&core::testing::FakeSystemCalls::bounding_set_error, EIO,
         "adcview: cannot give up privileges (prctl(PR_CAPBSET_DROP): Input/output error)"},
        {&core::testing::FakeSystemCalls::setgroups_error, EPERM,
         "adcview: cannot give up privileges (setgroups: Operation not permitted)"},
        {&core::testing::FakeSystemCalls::setresgid_error, EPERM,
         "adcview: cannot give up privileges (setresgid: Operation not permitted)"},
        {&core::testing::FakeSystemCalls::setresuid_error, EAGAIN,
         "adcview: cannot give up privileges (setresuid: Resource temporarily unavailable)"},
        {&core::testing::FakeSystemCalls::capset_error, EPERM,
         "adcview: cannot give up privileges (capset: Operation not permitted)"},
        {&core::testing::FakeSystemCalls::prctl_error, EINVAL,
         "adcview: cannot give up privileges (prctl: Invalid argument)"},
    };
    for (const auto& c : cases) {
        // Root is needed for the setgroups row, as that step is skipped for any other real user.
        core::testing::FakeSystemCalls syscalls = run_by_root();
        // The member access binds tighter than the pointer-to-member operator, so this sets the
        // field of syscalls that c.error_field points to.
        syscalls.*c.error_field = c.error;
        std::string error;
        EXPECT_FALSE(drop_privileges(syscalls, "adcview", error));
        EXPECT_EQ(error, c.message);
    }
}

TEST(DropPrivileges, IdsThatDidNotChangeAreAFailure) {
    // Both kinds of start are tried, a real user other than root and root itself. The loop
    // variable is a copy because the elements of an initializer list are const and the body
    // changes the fake.
    for (core::testing::FakeSystemCalls syscalls :
         {core::testing::FakeSystemCalls{}, run_by_root()}) {
        // The set calls report success yet leave the ids alone, so only the comparison at the end
        // of drop_privileges can notice.
        syscalls.ids_ignore_set_calls = true;
        std::string error;
        EXPECT_FALSE(drop_privileges(syscalls, "tcmon", error));
        EXPECT_EQ(error,
                  "tcmon: cannot give up privileges (the user and group ids did not change)");
    }
}

TEST(DropPrivileges, AFailedLookAtTheIdsIsNamedBeforeAndAfterTheChange) {
    // Each cue list holds the results of successive calls, 0 for success. drop_privileges reads
    // both kinds of id twice, so {EFAULT} fails the first look and {0, EIO} passes it and fails
    // the check after the change.
    struct Case {
        std::deque<int> getresuid_cues;
        std::deque<int> getresgid_cues;
        bool ids_changed;  // the failed look was the check after the change
        std::string message;
    };
    const Case cases[] = {
        {{EFAULT}, {}, false, "tcmon: cannot give up privileges (getresuid: Bad address)"},
        {{}, {EFAULT}, false, "tcmon: cannot give up privileges (getresgid: Bad address)"},
        {{0, EIO}, {}, true, "tcmon: cannot give up privileges (getresuid: Input/output error)"},
        {{}, {0, EIO}, true, "tcmon: cannot give up privileges (getresgid: Input/output error)"},
    };
    for (const auto& c : cases) {
        core::testing::FakeSystemCalls syscalls = run_by_root();
        syscalls.getresuid_cues = c.getresuid_cues;
        syscalls.getresgid_cues = c.getresgid_cues;
        std::string error;
        EXPECT_FALSE(drop_privileges(syscalls, "tcmon", error));
        // The message names the call but not which of its two looks failed, so the record of calls
        // below has to tell them apart.
        EXPECT_EQ(error, c.message);
        // Nothing is changed on ids that could not be read.
        EXPECT_EQ(syscalls.calls.empty(), !c.ids_changed) << c.message;
    }
}

}  // namespace
}  // namespace program
