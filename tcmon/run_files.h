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

}  // namespace tcmon
