// The privilege drop: the bounding set, groups, group ids, user ids, capabilities, then no new
// privileges, and a check of the ids.
#include "program/privilege_drop.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace program {

namespace {

// Where the system has no account called nobody, its customary ids.
constexpr core::Account nobody_by_default{65534, 65534};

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

// A user or group id from sudo's environment: decimal digits only, not 0 (root) and not the
// all-ones value that means "no id" to the set calls.
std::optional<std::uint32_t> id_from_environment(core::SystemCalls& syscalls, const char* name) {
    const std::optional<std::string> text = syscalls.environment_variable(name);
    if (!text || text->empty() || text->front() < '0' || text->front() > '9') {
        return std::nullopt;
    }
    std::uint32_t id = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, id);
    if (error != std::errc{} || stop != end || id == 0 ||
        id == std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return id;
}

// Every capability out of the bounding set, from 0 up to the kernel's last (EINVAL past it).
// EPERM means the process may not change the set: it is left as it is.
int empty_bounding_set(core::SystemCalls& syscalls) {
    for (int capability = 0; capability < 64; ++capability) {
        const int error = syscalls.drop_from_bounding_set(capability);
        if (error == EINVAL || error == EPERM) {
            return 0;
        }
        if (error != 0) {
            return error;
        }
    }
    return 0;
}

}  // namespace

core::Account user_to_run_as(core::SystemCalls& syscalls, const core::UserIds& user_ids,
                             const core::GroupIds& group_ids) {
    if (user_ids.real != 0) {
        return {user_ids.real, group_ids.real};
    }
    const std::optional<std::uint32_t> sudo_uid = id_from_environment(syscalls, "SUDO_UID");
    const std::optional<std::uint32_t> sudo_gid = id_from_environment(syscalls, "SUDO_GID");
    if (sudo_uid && sudo_gid) {
        return {static_cast<uid_t>(*sudo_uid), static_cast<gid_t>(*sudo_gid)};
    }
    const std::optional<core::Account> nobody = syscalls.look_up_user("nobody");
    if (nobody && nobody->uid != 0 && nobody->gid != 0) {
        return *nobody;
    }
    return nobody_by_default;
}

bool drop_privileges(core::SystemCalls& syscalls, std::string_view program_name,
                     std::string& error_message) {
    core::UserIds user_ids;
    core::GroupIds group_ids;
    if (int error = syscalls.getresuid(user_ids); error != 0) {
        return fail(program_name, "getresuid", error, error_message);
    }
    if (int error = syscalls.getresgid(group_ids); error != 0) {
        return fail(program_name, "getresgid", error, error_message);
    }
    const core::Account target = user_to_run_as(syscalls, user_ids, group_ids);

    // While the process still holds CAP_SETPCAP: the id change below takes it away.
    if (int error = empty_bounding_set(syscalls); error != 0) {
        return fail(program_name, "prctl(PR_CAPBSET_DROP)", error, error_message);
    }
    // Root's supplementary groups (another user's, when set-user-id, are that user's own).
    if (user_ids.real == 0) {
        if (int error = syscalls.clear_supplementary_groups(); error != 0) {
            return fail(program_name, "setgroups", error, error_message);
        }
    }
    // Groups first: once the user ids are the new user's, changing groups is no longer allowed.
    const core::GroupIds new_group{target.gid, target.gid, target.gid};
    if (int error = syscalls.setresgid(new_group); error != 0) {
        return fail(program_name, "setresgid", error, error_message);
    }
    const core::UserIds new_user{target.uid, target.uid, target.uid};
    if (int error = syscalls.setresuid(new_user); error != 0) {
        return fail(program_name, "setresuid", error, error_message);
    }
    // A binary with file capabilities keeps them across the id change above; drop them all.
    if (int error = syscalls.capset(core::CapabilitySets{}); error != 0) {
        return fail(program_name, "capset", error, error_message);
    }
    if (int error = syscalls.prctl_set_no_new_privs(); error != 0) {
        return fail(program_name, "prctl", error, error_message);
    }
    // Trust, but check: a set call that reported success must have left only the new ids.
    core::UserIds user_ids_now;
    core::GroupIds group_ids_now;
    if (int error = syscalls.getresuid(user_ids_now); error != 0) {
        return fail(program_name, "getresuid", error, error_message);
    }
    if (int error = syscalls.getresgid(group_ids_now); error != 0) {
        return fail(program_name, "getresgid", error, error_message);
    }
    const auto all_are = [](const auto& now, auto id) {
        return now.real == id && now.effective == id && now.saved == id;
    };
    if (!all_are(user_ids_now, target.uid) || !all_are(group_ids_now, target.gid)) {
        error_message.assign(program_name)
            .append(": cannot give up privileges (the user and group ids did not change)");
        return false;
    }
    return true;
}

std::string run_user_name(core::SystemCalls& syscalls) {
    core::UserIds user_ids;
    if (syscalls.getresuid(user_ids) != 0) {
        return {};
    }
    return syscalls.user_name_of(user_ids.real).value_or(std::to_string(user_ids.real));
}

}  // namespace program
