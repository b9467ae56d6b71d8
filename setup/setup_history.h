// The set-up history beside the log: opened with the log, and given an entry whenever the log
// is opened with a set-up other than the history's last entry. A change is recorded, never
// refused: a service restarted after a calibration must run.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/file_system.h"
#include "record/record_files.h"
#include "setup/setup_text.h"

namespace setup {

// The history's path for the log at log_path: LOG.setup.
std::string setup_history_path(std::string_view log_path);

// Whether the last [[setup]] entry of history (a history file's whole text) holds run's set-up,
// its from apart. A text that is no TOML, or has no entry, holds none.
bool last_entry_is(std::string_view history, const RunSetup& run);

struct HistoryOpening {
    std::optional<record::SetupHistoryFile> history;
    std::string refusal;  // one line, when history is empty
};

// Opens (or creates, mode 0644) the history beside the log at log_path as the log is opened:
// never through a link, never waiting; only a regular file is kept, and it is locked as the log
// is. Its entry is run's set-up when the last entry holds another, else empty. A refusal for
// want of permission names user_name when it is given.
HistoryOpening open_setup_history(files::FileSystem& files, std::string_view log_path,
                                  const RunSetup& run, std::string_view user_name = {});

}  // namespace setup
