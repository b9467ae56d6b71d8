// Giving up every privilege the process holds beyond what it has already been granted (the
// ports), before anything is drawn.
#pragma once

#include <string>
#include <string_view>

#include "core/system_calls.h"

namespace program {

// The user the run goes on as. For a real user other than root, that user and its real group.
// For root, the invoking user that SUDO_UID and SUDO_GID name (both decimal, neither 0), or
// else nobody (65534 and 65534 where the system knows no such user): root's files must not
// stay writable to a program that reads a board.
core::Account user_to_run_as(core::SystemCalls& syscalls, const core::UserIds& user_ids,
                             const core::GroupIds& group_ids);

// Empties the capability bounding set where the process may (it needs CAP_SETPCAP; without it,
// as for a binary that only carries cap_sys_rawio, the set stays), clears the supplementary
// groups when the real user is root, changes the group and user ids (real, effective and saved)
// to user_to_run_as, drops every capability, and lets no exec grant privilege again. Ports
// already granted stay usable. False with a message "PROGRAM: ..." when any step fails or the
// ids are not the new ones afterwards.
bool drop_privileges(core::SystemCalls& syscalls, std::string_view program_name,
                     std::string& error_message);

// The name of the user the process runs as now (its real user id), or the id in decimal where
// the system has no name for it: for a message about a file that user could not open.
std::string run_user_name(core::SystemCalls& syscalls);

}  // namespace program
