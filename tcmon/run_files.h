// The record's files of one run, opened as the user the run goes on as through the file system
// main hands down.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_system.h"
#include "record/record_files.h"
#include "setup/setup_history.h"
#include "tcmon/run_settings.h"

namespace tcmon {

struct RunFiles {
    std::optional<record::LogFile> log;
    std::optional<record::MetricsFile> metrics;
    std::optional<record::SetupHistoryFile> setup_history;
    // One line for the run to say once it has started (an older log moved aside); empty: none.
    std::string start_notice;
};

// Opens the log (its header checked, or written later when the file is new or empty) with its
// set-up history, and checks and locks the metrics file's folder, as run_user (whom a refusal
// for want of permission names). nullopt with error set to one line, and nothing left open,
// when a file cannot be used. A log of another number of modules is moved aside under a name
// stamped with now_unix_ms, the local time.
std::optional<RunFiles> open_run_files(files::FileSystem& files, const RunSettings& settings,
                                       std::string_view run_user, std::int64_t now_unix_ms,
                                       std::string& error);

// Every file the run writes (the log, its set-up history and lock file, the metrics file and
// its lock file) must be a file of its own, or one would be written over with another's text:
// why not, in one line naming each as source names the settings, or nullopt. By name alone
// without look (--check); with it, also by device and inode, and without a history or a lock
// file beside a log that is a device or a pipe.
std::optional<std::string> same_file_refusal(const RunSettings& settings,
                                             const SettingsSource& source, files::FileSystem* look);

}  // namespace tcmon
