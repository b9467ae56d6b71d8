// The log and the metrics file on disk: opening and checking them at start, appending a row
// whole, and replacing the metrics file in one step.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_system.h"
#include "files/safe_open.h"
#include "physics/module_layout.h"

namespace record {

// What goes into the log before its first row: the header for a new or empty file, a line end
// for one whose last line was cut off.
enum class LogLead { nothing, header, line_end };

// Bytes of a row cut off by a failed write, to be cut away again while they are still the
// file's last: the file was size_before long before them and size_after with them.
struct PartialRow {
    off_t size_before = 0;
    off_t size_after = 0;
};

// An open log. Another writer may append to the same file, and a rotation may empty it: the
// writer cuts back only bytes of its own, and only while the file's real size shows they are
// its last.
struct LogFile {
    std::string path;  // where it was opened, and is opened again after a rotation
    int fd = -1;
    bool regular = true;                 // false for a device or a pipe, which cannot be cut back
    std::optional<PartialRow> cut_back;  // to cut away before the next write
    LogLead lead = LogLead::nothing;
    // The file's size after the last write of ours (or at the open): a file found shorter was
    // emptied or cut in place by another hand.
    off_t known_size = 0;
    // The modules each row holds, and so the header it starts with.
    int module_count = physics::default_module_count;
};

struct LogOpening {
    std::optional<LogFile> log;
    std::string refusal;  // one line, when log is empty
    int error = 0;        // the errno behind the refusal; 0 for a file with another first line
    // One line when an older log of another installation was moved aside; empty otherwise.
    std::string notice;
};

// Opens (or creates, mode 0644) the log at path for appending, as the user the run goes on as,
// as open_to_append does: a link at path is refused, and so is a FIFO that nothing reads. A
// regular file is locked (flock) for the run, and refused while another holds its lock; an
// existing one must begin with the log's header for module_count modules. A refusal for want of
// permission names user_name ("cannot open the log /x/y.csv as user nobody: Permission denied")
// when one is given.
//
// A log that begins with the header of another number of modules (the lab added or took away a
// module) is moved aside with its set-up history, to NAME.YYYYMMDDTHHMMSS.csv (NAME: the log's
// name without .csv; the local time now_unix_ms) and NAME.YYYYMMDDTHHMMSS.csv.setup, never over
// a file that is there; a new log is started and notice says so.
LogOpening open_log(files::FileSystem& files, const std::string& path,
                    std::string_view user_name = {},
                    int module_count = physics::default_module_count, std::int64_t now_unix_ms = 0);

// Where open_log moves a log of another installation: "/x/y.20270104T142501.csv" for
// "/x/y.csv" at that local time.
std::string moved_log_path(const std::string& path, std::int64_t now_unix_ms);

// The set-up history beside the log (LOG.setup), TOML that only grows: an entry [[setup]] for
// each set-up the log was opened with, stamped with the time of its first row, so that every
// row can be read with the set-up in force when it was written. Written only by the monitor
// that holds the log's lock.
struct SetupHistoryFile {
    LogFile file;       // opened as a log is: no link followed, appended to only
    std::string lead;   // before the entry: a blank line after the entries already there
    std::string entry;  // the set-up, TOML without its [[setup]] and from; empty: none to add
};

// "[[setup]]", then from = "TIME" (the log's own time format), then entry.
template <typename Text>
void format_history_entry(const SetupHistoryFile& history, std::string_view time, Text& text) {
    text.append(history.lead);
    text.append("[[setup]]\nfrom = \"");
    text.append(time);
    text.append("\"\n");
    text.append(history.entry);
}

// A path as a message shows it: control bytes escaped, cut when long (as user input is).
std::string shown_path(std::string_view path);

// Where the metrics go: the file a collector reads, replaced whole each time through a
// temporary file of its own beside it; and the lock file beside it (".NAME.lock", never
// emptied or removed) whose lock the monitor writing it holds.
struct MetricsFile {
    std::string path;
    std::string lock_path;
    int lock_fd = -1;  // open for the whole run once locked
};

// The writer's own room for the name of the metrics file's temporary file.
using MetricsScratch = files::TemporaryFile;

MetricsFile metrics_file_for(const std::string& path);

// A path that names a folder (one that is there, or one ending in "/") is no metrics file.
std::optional<std::string> check_metrics_path(files::FileSystem& files, const MetricsFile& metrics);

// Takes the lock of the metrics file, as take_lock_file does, so that a second monitor cannot
// write the same file; gives the one-line reason when it cannot. Anyone who can write the
// folder can take the lock first: the folder should be one only the monitors write.
std::optional<std::string> lock_metrics_file(files::FileSystem& files, MetricsFile& metrics,
                                             std::string_view user_name = {});

// Whether the metrics file's folder takes a new file: one is made and removed again. Gives
// the one-line reason when it does not, naming user_name when one is given.
std::optional<std::string> check_metrics_folder(files::FileSystem& files,
                                                const MetricsFile& metrics,
                                                std::string_view user_name = {});

// Appends bytes at the log's end and flushes them to the disk (fdatasync). All or nothing
// where it can be: on a failure the part written is cut away again (or at the next call, if
// that fails too) while the file's size shows it is still the file's last bytes; a part that
// cannot be cut stays, and the next row starts on a line of its own. Never grows the file.
int append_whole(files::FileSystem& files, LogFile& log, std::string_view bytes);

// Replaces the metrics file with text whole, as replace_whole does (mode 0644, the old file or
// the new one for a reader, never a part).
int replace_metrics_file(files::FileSystem& files, const MetricsFile& metrics,
                         std::string_view text, MetricsScratch& scratch);

}  // namespace record
