// Whether the files behind an alarm command may be trusted: a set-up file that names a program
// for the monitor to run, that program and each folder above it must be owned by root or by
// the run's user and writable by no one else, as cron and sudo demand of theirs.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace alarm_command {

// What stat(2) says of a file, as far as trust goes.
struct FileFacts {
    uid_t owner = 0;
    mode_t mode = 0;  // st_mode: the kind and the permission bits
};

// The file system as the check sees it: a seam, so that every refusal can be tested.
class PathFacts {
  public:
    virtual ~PathFacts() = default;
    // stat(2) of path, following links: 0, or the errno value.
    virtual int status(const std::string& path, FileFacts& facts) = 0;
    // realpath(3): every link resolved, so that the folders checked are the real ones.
    virtual int resolved(const std::string& path, std::string& real_path) = 0;
    // Whether the run's user may execute path (access(2) with X_OK): 0, or the errno value.
    virtual int executable(const std::string& path) = 0;
    // The user the run goes on as (its real user id, once privilege is given up).
    virtual uid_t run_user_id() = 0;
};

// Why a file is not to be trusted, or nullopt: owned by neither root nor run_uid, or
// writable by its group or by others. what names it in the line ("the configuration file
// /etc/tcmon/tcmon.toml").
std::optional<std::string> ownership_refusal(const FileFacts& facts, uid_t run_uid,
                                             std::string_view what);

// The command's file: an existing regular file that the run's user may execute, owned and
// writable as ownership_refusal demands, and so each folder above it up to /, all after every
// link is resolved. Why not, in one line, or nullopt.
std::optional<std::string> command_refusal(PathFacts& facts, const std::string& command_path,
                                           uid_t run_uid);

// A set-up file that names an alarm command, judged by the status of the file as it was
// opened (so a file swapped after the check is not the one read), then the command as
// command_refusal judges it. Why not, in one line, or nullopt. For the start and each reload.
std::optional<std::string> setup_trust_refusal(const FileFacts& setup_file,
                                               std::string_view setup_path,
                                               const std::string& command_path, PathFacts& facts);

}  // namespace alarm_command
