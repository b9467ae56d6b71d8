// The log and the metrics file on disk: opening and checking them at start, appending a row
// whole, and replacing the metrics file in one step.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    // The lock file's descriptor, whose lock is held for the whole run (-1: none, for a device
    // or a pipe, and for the set-up history, which the log's lock covers).
    int lock_fd = -1;
    bool created = false;  // made by the opening at the start
    // The open file has no name left and none could be opened at the path: what is written to
    // it reaches no file anyone can read.
    bool gone = false;
    // The modules each row holds, and so the header it starts with.
    int module_count = physics::default_module_count;
};

struct LogOpening {
    std::optional<LogFile> log;
    std::string refusal;  // one line, when log is empty
    int error = 0;        // the errno behind the refusal; 0 for a file with another first line
    // One line when an older log of another installation was moved aside; empty otherwise.
    std::string notice;
    bool not_own = false;  // refused as a file of another user's
};

// Opens (or creates, mode 0644) the log at path for appending, as the user the run goes on as,
// as open_to_append does: a link at path is refused, and so is a FIFO that nothing reads. For a
// regular file the lock of its lock file (lock_path_for) is taken first and held for the run,
// and the start refused while another holds it; the file must be the run's user's own, and an
// existing one must begin with the log's header for module_count modules. A refusal for want
// of permission names user_name ("cannot open the log /x/y.csv as user nobody: Permission
// denied") when one is given.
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

// Opens the log at path again after a rotation, as open_log does but without taking a lock: the
// lock file stays where it was and its lock is still ours.
LogOpening open_log_again(files::FileSystem& files, const std::string& path,
                          int module_count = physics::default_module_count,
                          std::int64_t now_unix_ms = 0);

// Closes a log (or a set-up history) that the start then gave up, and its lock; a file that
// its opening made is removed again while it is still empty and still at its path.
void give_up_log(files::FileSystem& files, LogFile& log);

// "WHAT PATH belongs to user NAME, not to the run's user NAME": the refusal of a record file
// of another user's, which a run must neither append to nor replace.
std::string not_own_refusal(files::FileSystem& files, std::string_view what, std::string_view path,
                            uid_t owner);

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

// How often at most the metrics file is replaced by default: about one scrape interval.
inline constexpr std::chrono::seconds default_metrics_interval{10};

// Where the metrics go: the file a collector reads, replaced whole each time through a
// temporary file of its own beside it; and the lock file beside it (".NAME.lock", never
// emptied or removed) whose lock the monitor writing it holds.
struct MetricsFile {
    std::string path;
    std::string lock_path;
    int lock_fd = -1;  // open for the whole run once locked
    // The file is replaced at most this often, besides at once for an alarm's change, a
    // reload and the end (the record writer's cadence).
    std::chrono::seconds interval = default_metrics_interval;
};

// The writer's own room for the name of the metrics file's temporary file.
using MetricsScratch = files::TemporaryFile;

MetricsFile metrics_file_for(const std::string& path);

// A path that names a folder (one that is there, or one ending in "/") is no metrics file, and
// a metrics file of another user's is not replaced.
std::optional<std::string> check_metrics_path(files::FileSystem& files, const MetricsFile& metrics);

// The first two of paths that name one file, by name (the same name in the same folder) or, for
// files that are there, by device and inode; nullopt when every one is a file of its own.
// Without files (nullptr) only the names are compared.
std::optional<std::pair<std::size_t, std::size_t>> same_file_among(
    files::FileSystem* files, const std::vector<std::string>& paths);

// Takes the lock of the metrics file, as take_lock_file does, so that a second monitor cannot
// write the same file; gives the one-line reason when it cannot. Anyone who can write the
// folder can make the lock file first: the folder should be one only the monitors write.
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
// the new one for a reader, never a part; not synced, so after a crash the file may be the
// previous one, or empty on some file systems, which the pass timestamp shows as stale).
int replace_metrics_file(files::FileSystem& files, const MetricsFile& metrics,
                         std::string_view text, MetricsScratch& scratch);

}  // namespace record
