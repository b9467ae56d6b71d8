// Whether the files behind an alarm command may be trusted.
#include "alarm_command/command_trust.h"

#include <sys/stat.h>

#include <cstring>

#include "core/quoted_input.h"

namespace alarm_command {

// One rule for files and folders: mode 0755 passes, 0775 and 0757 are refused. Other bits do not
// count, so a sticky folder open to others is refused as well. The text what starts the message.
std::optional<std::string> ownership_refusal(const FileFacts& facts, uid_t run_uid,
                                             std::string_view what) {
    if (facts.owner != 0 && facts.owner != run_uid) {
        return std::string(what) + " is owned by user " + std::to_string(facts.owner) +
               ", not by root or the user the run goes on as";
    }
    if ((facts.mode & (S_IWGRP | S_IWOTH)) != 0) {
        return std::string(what) + " is writable by its group or by others";
    }
    return std::nullopt;
}

// Gives the first refusal found, or nothing when every check passes. The checks use the resolved
// path, while messages about the command show the path as it was configured, escaped.
std::optional<std::string> command_refusal(PathFacts& facts, const std::string& command_path,
                                           uid_t run_uid) {
    const std::string shown = core::escaped_input(command_path);
    std::string real_path;
    if (const int error = facts.resolved(command_path, real_path); error != 0) {
        return "the alarm command " + shown + " cannot be found: " + std::strerror(error);
    }
    FileFacts file;
    if (const int error = facts.status(real_path, file); error != 0) {
        return "the alarm command " + shown + " cannot be found: " + std::strerror(error);
    }
    // Comes before the check for execution because a folder can carry execute bits too.
    if (!S_ISREG(file.mode)) {
        return "the alarm command " + shown + " is not a regular file";
    }
    if (const int error = facts.executable(real_path); error != 0) {
        return "the alarm command " + shown +
               " cannot be run by the user the run goes on as: " + std::strerror(error);
    }
    if (auto refusal = ownership_refusal(file, run_uid, "the alarm command " + shown)) {
        return refusal;
    }
    // Each folder above the real file: whoever may write one may swap the command.
    std::string folder = real_path;
    // For /opt/lab/alarm this looks at /opt/lab, /opt and /, then stops at length 1. The resolved
    // path must be absolute, since each step needs a slash to cut at.
    while (folder.size() > 1) {
        const std::size_t slash = folder.find_last_of('/');
        // A slash at position 0 is kept, so the root itself is checked; cutting there would leave
        // an empty path.
        folder.resize(slash == 0 ? 1 : slash);
        FileFacts above;
        if (const int error = facts.status(folder, above); error != 0) {
            return "the alarm command's folder " + core::escaped_input(folder) +
                   " cannot be looked at: " + std::strerror(error);
        }
        if (auto refusal = ownership_refusal(
                above, run_uid, "the alarm command's folder " + core::escaped_input(folder))) {
            return refusal;
        }
    }
    return std::nullopt;
}

std::optional<std::string> setup_trust_refusal(const FileFacts& setup_file,
                                               std::string_view setup_path,
                                               const std::string& command_path, PathFacts& facts) {
    // Asked for once, so the configuration file and the command are judged against the same user.
    const uid_t run_uid = facts.run_user_id();
    // The configuration file comes first, as it decides which command is run. The text ends in
    // "but it" so that ownership_refusal's " is owned by" or " is writable by" completes the
    // sentence.
    if (auto refusal =
            ownership_refusal(setup_file, run_uid,
                              "the configuration file " + core::escaped_input(setup_path) +
                                  " names an alarm command, but it")) {
        return refusal;
    }
    return command_refusal(facts, command_path, run_uid);
}

}  // namespace alarm_command
