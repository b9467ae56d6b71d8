// The privilege drop: group ids, user ids, capabilities, then no new privileges.
#include "board/privilege_drop.h"

#include <cstring>

namespace board {

namespace {

bool fail(std::string_view program_name, std::string_view call, int error,
          std::string& error_message) {
    error_message.assign(program_name)
        .append(": cannot give up privileges (")
        .append(call)
        .append(": ")
        .append(std::strerror(error))
        .append(")");
    return false;
}

}  // namespace

bool drop_privileges(PortSyscalls& syscalls, std::string_view program_name,
                     std::string& error_message) {
    UserIds user_ids;
    GroupIds group_ids;
    if (int error = syscalls.getresuid(user_ids); error != 0) {
        return fail(program_name, "getresuid", error, error_message);
    }
    if (int error = syscalls.getresgid(group_ids); error != 0) {
        return fail(program_name, "getresgid", error, error_message);
    }
    // Groups first: once the user ids are the real user's, changing groups is no longer allowed.
    const GroupIds real_group{group_ids.real, group_ids.real, group_ids.real};
    if (int error = syscalls.setresgid(real_group); error != 0) {
        return fail(program_name, "setresgid", error, error_message);
    }
    const UserIds real_user{user_ids.real, user_ids.real, user_ids.real};
    if (int error = syscalls.setresuid(real_user); error != 0) {
        return fail(program_name, "setresuid", error, error_message);
    }
    // A binary with file capabilities keeps them across the id change above; drop them all.
    if (int error = syscalls.capset(CapabilitySets{}); error != 0) {
        return fail(program_name, "capset", error, error_message);
    }
    if (int error = syscalls.prctl_set_no_new_privs(); error != 0) {
        return fail(program_name, "prctl", error, error_message);
    }
    // Trust, but check: a set call that reported success must have left only the real ids.
    UserIds user_ids_now;
    GroupIds group_ids_now;
    if (int error = syscalls.getresuid(user_ids_now); error != 0) {
        return fail(program_name, "getresuid", error, error_message);
    }
    if (int error = syscalls.getresgid(group_ids_now); error != 0) {
        return fail(program_name, "getresgid", error, error_message);
    }
    const auto all_real = [](const auto& now, auto real) {
        return now.real == real && now.effective == real && now.saved == real;
    };
    if (!all_real(user_ids_now, user_ids.real) || !all_real(group_ids_now, group_ids.real)) {
        error_message.assign(program_name)
            .append(": cannot give up privileges (the user and group ids did not change)");
        return false;
    }
    return true;
}

}  // namespace board
