// The log through a rotation: before each row the path is looked at, and the log is opened
// there again when the path names another file or none; a log emptied in place gets its header
// again.
#pragma once

#include "files/file_system.h"
#include "record/record_files.h"

namespace record {

// What follow_rotation gives for a file at the path that has another first line (no errno).
inline constexpr int reopen_refused = -1;

// Before a row is written, and when a reopen is asked for (a rotation's signal). When the open
// log has become shorter than what was written to it (emptied in place, as a copy-and-truncate
// rotation does), the next row gets the header first; rows written there since the emptying
// stay, after the header. When the path names nothing or another file than the open one
// (renamed away, replaced), the log is opened at the path again through open_log (so the rules
// of the start apply: a new or empty file gets the header, a link is refused) and the old one
// is closed. If that open fails, the old file stays open and in use. Gives 0, or the failed
// open's errno, or reopen_refused. A device or a pipe is left as it is.
// A log of another number of modules found at the path is moved aside as open_log does, under
// a name stamped with now_unix_ms (the time of the row about to be written).
int follow_rotation(files::FileSystem& files, LogFile& log, std::int64_t now_unix_ms = 0);

}  // namespace record
