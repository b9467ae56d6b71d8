// The log and the metrics file on disk: opening and checking them at start, appending a row
// whole, and replacing the metrics file in one step.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "record/file_system.h"

namespace record {

// What goes into the log before its first row: the header for a new or empty file, a line end
// for one whose last line was cut off.
enum class LogLead { nothing, header, line_end };

// An open log. Invariant: the first whole_size bytes of the file are whole lines; anything
// after them is a row cut off by a failed write, to be cut away before the next write.
struct LogFile {
    std::string path;  // where it was opened, and is opened again after a rotation
    int fd = -1;
    bool regular = true;  // false for a device or a pipe, which cannot be cut back
    off_t whole_size = 0;
    bool cut_back_pending = false;
    LogLead lead = LogLead::nothing;
};

struct LogOpening {
    std::optional<LogFile> log;
    std::string refusal;  // one line, when log is empty
    int error = 0;        // the errno behind the refusal; 0 for a file with another first line
};

// Opens (or creates, mode 0644) the log at path for appending, as the user the run goes on as.
// An existing file must begin with the log's header. A refusal for a failed call names
// user_name ("... as user nobody: ...") when one is given.
LogOpening open_log(FileSystem& files, const std::string& path, std::string_view user_name = {});

// Where the metrics go: the file a collector reads, and the temporary name beside it that the
// collector ignores (".NAME.tmp", not ending in ".prom").
struct MetricsFile {
    std::string path;
    std::string temporary_path;
};

MetricsFile metrics_file_for(const std::string& path);

// Whether the metrics file's folder takes a new file: one is made and removed again. Gives
// the one-line reason when it does not, naming user_name when one is given.
std::optional<std::string> check_metrics_folder(FileSystem& files, const MetricsFile& metrics,
                                                std::string_view user_name = {});

// Appends bytes at the log's end and flushes them to the disk (fdatasync). All or nothing: on
// a failure the part written is cut away again (or at the next call, if that fails too).
int append_whole(FileSystem& files, LogFile& log, std::string_view bytes);

// Writes text to the temporary file (mode 0644), syncs it and renames it over the metrics
// file, so a reader sees the old file or the new one, never a part. The temporary file is
// removed on a failure.
int replace_metrics_file(FileSystem& files, const MetricsFile& metrics, std::string_view text);

}  // namespace record
