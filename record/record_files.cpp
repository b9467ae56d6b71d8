// The log and the metrics file on disk: opening and checking them at start, appending a row
// whole, and replacing the metrics file in one step.
#include "record/record_files.h"

#include <cerrno>
#include <cstring>

#include "core/quoted_input.h"
#include "files/safe_open.h"
#include "record/csv_record.h"
#include "record/local_time.h"

namespace record {

std::string shown_path(std::string_view path) {
    return core::escaped_input(path);
}

namespace {

// " as user NAME" where the refusal is that user's lack of permission, else nothing.
std::string as_user(std::string_view user_name, int error) {
    if (user_name.empty() || (error != EACCES && error != EPERM)) {
        return {};
    }
    return " as user " + shown_path(user_name);
}

std::string reason(std::string_view what, const std::string& path, int error,
                   std::string_view user_name = {}) {
    std::string text(what);
    text += ' ';
    text += shown_path(path);
    text += as_user(user_name, error);
    text += ": ";
    text += std::strerror(error);
    return text;
}

// Reads up to size bytes from offset, fewer only at the end of the file.
int read_fully(files::FileSystem& files, int fd, char* data, std::size_t size, off_t offset,
               std::size_t& got) {
    got = 0;
    while (got < size) {
        std::size_t count = 0;
        const int error =
            files.pread(fd, data + got, size - got, offset + static_cast<off_t>(got), count);
        if (error == EINTR) {
            continue;
        }
        if (error != 0) {
            return error;
        }
        if (count == 0) {
            break;
        }
        got += count;
    }
    return 0;
}

// Works out the lead of an existing regular file, or the reason to refuse it; move_aside set
// for the monitor's own log of another installation.
std::optional<std::string> check_existing_log(files::FileSystem& files, const std::string& path,
                                              off_t size, LogFile& log, std::string_view user_name,
                                              int& error_number, bool& move_aside) {
    if (size == 0) {
        log.lead = LogLead::header;
        return std::nullopt;
    }
    char start[longest_csv_header + 2];
    std::size_t got = 0;
    if (const int error = read_fully(files, log.fd, start, sizeof start, 0, got); error != 0) {
        error_number = error;
        return reason("cannot read the log", path, error, user_name);
    }
    const LogStart log_start = check_log_start({start, got}, log.module_count);
    if (log_start == LogStart::move_aside) {
        move_aside = true;
        return std::nullopt;
    }
    if (log_start != LogStart::append) {
        return "the log " + shown_path(path) +
               " has another first line than the header of this log";
    }
    char last = '\n';
    if (const int error = read_fully(files, log.fd, &last, 1, size - 1, got); error != 0) {
        error_number = error;
        return reason("cannot read the log", path, error, user_name);
    }
    log.lead = last == '\n' ? LogLead::nothing : LogLead::line_end;
    return std::nullopt;
}

// Why the log cannot be opened, in the record's own words where the errno's would mislead.
std::string open_refusal(const std::string& path, int error, std::string_view user_name) {
    if (error == ELOOP) {
        return "the log " + shown_path(path) + " is a symbolic link, which the log does not follow";
    }
    if (error == ENXIO) {
        return "the log " + shown_path(path) + " is a FIFO that nothing reads";
    }
    return reason("cannot open the log", path, error, user_name);
}

// Moves the log at path (and its set-up history, if there is one) to aside; the reason when it
// cannot.
std::optional<std::string> move_log_aside(files::FileSystem& files, const std::string& path,
                                          const std::string& aside, std::string_view user_name) {
    const std::string history = path + ".setup";
    const std::string history_aside = aside + ".setup";
    files::FileStatus there;
    for (const std::string* target : {&aside, &history_aside}) {
        if (files.path_status(target->c_str(), there) == 0) {
            return "cannot move the log " + shown_path(path) +
                   " of another installation aside: " + shown_path(*target) + " is there already";
        }
    }
    // rename moves a link itself, never what it points to.
    if (const int error = files.rename(path.c_str(), aside.c_str()); error != 0) {
        return reason("cannot move aside the log of another installation", path, error, user_name);
    }
    if (files.path_status(history.c_str(), there) == 0) {
        if (const int error = files.rename(history.c_str(), history_aside.c_str()); error != 0) {
            return reason("cannot move aside the set-up history", history, error, user_name);
        }
    }
    return std::nullopt;
}

}  // namespace

std::string moved_log_path(const std::string& path, std::int64_t now_unix_ms) {
    std::string_view stem = path;
    if (stem.ends_with(".csv")) {
        stem.remove_suffix(4);
    }
    const LocalTime time = local_time_of(now_unix_ms);
    text::FixedText<32> stamp;
    stamp.append('.');
    stamp.append_integer(time.year);
    stamp.append_two_digits(time.month);
    stamp.append_two_digits(time.day);
    stamp.append('T');
    stamp.append_two_digits(time.hour);
    stamp.append_two_digits(time.minute);
    stamp.append_two_digits(time.second);
    stamp.append(".csv");
    return std::string(stem) + std::string(stamp.view());
}

LogOpening open_log(files::FileSystem& files, const std::string& path, std::string_view user_name,
                    int module_count, std::int64_t now_unix_ms) {
    LogFile log;
    log.path = path;
    log.module_count = module_count;
    files::FileStatus status;
    if (const int error = files::open_to_append(files, path, log.fd, status); error != 0) {
        return {std::nullopt, open_refusal(path, error, user_name), error, {}};
    }
    log.regular = status.regular();
    log.known_size = status.size;
    if (log.regular) {
        // One writer per log: a second monitor on it would write a second header and
        // interleave its rows. A device or a pipe has no rows to guard.
        if (const int error = files.lock(log.fd); error != 0) {
            files.close(log.fd);
            return {std::nullopt,
                    error == EWOULDBLOCK ? "the log " + shown_path(path) +
                                               " is already being written by another monitor"
                                         : reason("cannot lock the log", path, error, user_name),
                    error,
                    {}};
        }
    }
    if (!log.regular) {
        // A device or a pipe has no first line to check: it gets the header.
        log.lead = LogLead::header;
        return {log, {}, 0, {}};
    }
    int error = 0;
    bool move_aside = false;
    if (auto refusal =
            check_existing_log(files, path, status.size, log, user_name, error, move_aside)) {
        files.close(log.fd);
        return {std::nullopt, *refusal, error, {}};
    }
    if (move_aside) {
        // Moved while its lock is held, so no other monitor is writing it.
        const std::string aside = moved_log_path(path, now_unix_ms);
        auto refusal = move_log_aside(files, path, aside, user_name);
        files.close(log.fd);
        if (refusal) {
            return {std::nullopt, *refusal, 0, {}};
        }
        LogOpening opening = open_log(files, path, user_name, module_count, now_unix_ms);
        if (opening.log) {
            opening.notice = "the log " + shown_path(path) +
                             " was of another number of modules: moved to " + shown_path(aside) +
                             ", a new log started";
        }
        return opening;
    }
    return {log, {}, 0, {}};
}

MetricsFile metrics_file_for(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    return {path, path.substr(0, name_start) + "." + path.substr(name_start) + ".lock"};
}

std::optional<std::string> check_metrics_path(files::FileSystem& files,
                                              const MetricsFile& metrics) {
    files::FileStatus status;
    if (metrics.path.ends_with('/') || (files.path_status(metrics.path.c_str(), status) == 0 &&
                                        status.kind == files::FileKind::directory)) {
        return "the metrics file " + shown_path(metrics.path) + " is a folder: name a file in it";
    }
    return std::nullopt;
}

std::optional<std::string> lock_metrics_file(files::FileSystem& files, MetricsFile& metrics,
                                             std::string_view user_name) {
    if (const int error = files::take_lock_file(files, metrics.lock_path, metrics.lock_fd);
        error != 0) {
        if (error == EWOULDBLOCK) {
            return "the metrics file " + shown_path(metrics.path) +
                   " is already being written by another monitor (it holds " +
                   shown_path(metrics.lock_path) + ")";
        }
        return "cannot lock the metrics file " + shown_path(metrics.path) + " (" +
               shown_path(metrics.lock_path) + ")" + as_user(user_name, error) + ": " +
               std::strerror(error);
    }
    return std::nullopt;
}

std::optional<std::string> check_metrics_folder(files::FileSystem& files,
                                                const MetricsFile& metrics,
                                                std::string_view user_name) {
    files::TemporaryFile file;
    if (const int error = files::create_temporary_beside(files, metrics.path, file); error != 0) {
        return reason("cannot write in the folder of the metrics file", metrics.path, error,
                      user_name);
    }
    files.close(file.fd);
    files.unlink(file.path.c_str());
    return std::nullopt;
}

namespace {

// Cuts away the partial row while the file's size shows it is still the file's last bytes;
// otherwise leaves it, and starts the next row on a line of its own when the file's last byte
// does not end a line. Gives the errno of a failed look or cut, which leaves the cut pending.
int cut_back_partial_row(files::FileSystem& files, LogFile& log) {
    const PartialRow partial = *log.cut_back;
    files::FileStatus status;
    if (const int error = files.status(log.fd, status); error != 0) {
        return error;
    }
    if (status.size == partial.size_after) {
        if (const int error = files.truncate(log.fd, partial.size_before); error != 0) {
            return error;
        }
    } else if (status.size > 0 && log.lead == LogLead::nothing) {
        // Another writer appended after it, or the file was emptied or cut: not ours to cut.
        char last = '\n';
        std::size_t got = 0;
        if (read_fully(files, log.fd, &last, 1, status.size - 1, got) == 0 && got == 1 &&
            last != '\n') {
            log.lead = LogLead::line_end;
        }
    }
    log.cut_back.reset();
    return 0;
}

}  // namespace

int append_whole(files::FileSystem& files, LogFile& log, std::string_view bytes) {
    if (log.cut_back) {
        if (const int error = cut_back_partial_row(files, log); error != 0) {
            return error;
        }
    }
    files::FileStatus before;
    const bool size_known = log.regular && files.status(log.fd, before) == 0;
    std::size_t done = 0;
    int error = files::write_fully(files, log.fd, bytes, done);
    if (error == 0) {
        error = files.fdatasync(log.fd);
        if (error == EINVAL && !log.regular) {
            error = 0;  // a pipe or a device that has nothing to sync
        }
    }
    if (error == 0 || done == 0) {
        if (size_known) {
            log.known_size = before.size + static_cast<off_t>(error == 0 ? done : 0);
        }
        return error;
    }
    // Written in part, or written and not known to be on the disk: take back what is ours.
    if (size_known) {
        log.known_size = before.size;
        log.cut_back = PartialRow{before.size, before.size + static_cast<off_t>(done)};
        cut_back_partial_row(files, log);  // a failure leaves it for the next call
    } else if (bytes[done - 1] != '\n' && log.lead == LogLead::nothing) {
        log.lead = LogLead::line_end;  // a pipe or a device keeps what it took
    }
    return error;
}

int replace_metrics_file(files::FileSystem& files, const MetricsFile& metrics,
                         std::string_view text, MetricsScratch& scratch) {
    return files::replace_whole(files, metrics.path, text, scratch);
}

}  // namespace record
