// The log and the metrics file on disk: opening and checking them at start, appending a row
// whole, and replacing the metrics file in one step.
#include "record/record_files.h"

#include <cerrno>
#include <cstring>

#include "record/csv_record.h"

namespace record {

namespace {

constexpr mode_t file_mode = 0644;

std::string reason(std::string_view what, const std::string& path, int error,
                   std::string_view user_name = {}) {
    std::string text(what);
    text += ' ';
    text += path;
    if (!user_name.empty()) {
        text += " as user ";
        text += user_name;
    }
    text += ": ";
    text += std::strerror(error);
    return text;
}

// Reads up to size bytes from offset, fewer only at the end of the file.
int read_fully(FileSystem& files, int fd, char* data, std::size_t size, off_t offset,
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

int write_fully(FileSystem& files, int fd, std::string_view bytes, std::size_t& done) {
    done = 0;
    while (done < bytes.size()) {
        std::size_t written = 0;
        const int error = files.write(fd, bytes.data() + done, bytes.size() - done, written);
        if (error == EINTR) {
            continue;
        }
        if (error != 0) {
            return error;
        }
        if (written == 0) {
            return EIO;  // no progress and no reason: do not spin
        }
        done += written;
    }
    return 0;
}

// Works out the lead of an existing regular file, or the reason to refuse it.
std::optional<std::string> check_existing_log(FileSystem& files, const std::string& path,
                                              LogFile& log, std::string_view user_name,
                                              int& error_number) {
    if (log.whole_size == 0) {
        log.lead = LogLead::header;
        return std::nullopt;
    }
    char start[csv_header.size() + 2];
    std::size_t got = 0;
    if (const int error = read_fully(files, log.fd, start, sizeof start, 0, got); error != 0) {
        error_number = error;
        return reason("cannot read the log", path, error, user_name);
    }
    if (check_log_start({start, got}) != LogStart::append) {
        return "the log " + path + " has another first line than the header of this log";
    }
    char last = '\n';
    if (const int error = read_fully(files, log.fd, &last, 1, log.whole_size - 1, got);
        error != 0) {
        error_number = error;
        return reason("cannot read the log", path, error, user_name);
    }
    log.lead = last == '\n' ? LogLead::nothing : LogLead::line_end;
    return std::nullopt;
}

}  // namespace

LogOpening open_log(FileSystem& files, const std::string& path, std::string_view user_name) {
    LogFile log;
    log.path = path;
    if (const int error =
            files.open(path.c_str(), OpenMode::append_existing_or_new, file_mode, log.fd);
        error != 0) {
        return {std::nullopt, reason("cannot open the log", path, error, user_name), error};
    }
    FileStatus status;
    if (const int error = files.status(log.fd, status); error != 0) {
        files.close(log.fd);
        return {std::nullopt, reason("cannot examine the log", path, error, user_name), error};
    }
    log.regular = status.regular;
    log.whole_size = status.size;
    if (!log.regular) {
        // A device or a pipe has no first line to check: it gets the header.
        log.lead = LogLead::header;
        return {log, {}};
    }
    int error = 0;
    if (auto refusal = check_existing_log(files, path, log, user_name, error)) {
        files.close(log.fd);
        return {std::nullopt, *refusal, error};
    }
    return {log, {}};
}

MetricsFile metrics_file_for(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    return {path, path.substr(0, name_start) + "." + path.substr(name_start) + ".tmp"};
}

std::optional<std::string> check_metrics_folder(FileSystem& files, const MetricsFile& metrics,
                                                std::string_view user_name) {
    int fd = -1;
    if (const int error =
            files.open(metrics.temporary_path.c_str(), OpenMode::replace_new, file_mode, fd);
        error != 0) {
        return reason("cannot write in the folder of the metrics file", metrics.path, error,
                      user_name);
    }
    files.close(fd);
    files.unlink(metrics.temporary_path.c_str());
    return std::nullopt;
}

int append_whole(FileSystem& files, LogFile& log, std::string_view bytes) {
    if (log.cut_back_pending) {
        if (const int error = files.truncate(log.fd, log.whole_size); error != 0) {
            return error;
        }
        log.cut_back_pending = false;
    }
    std::size_t done = 0;
    int error = write_fully(files, log.fd, bytes, done);
    if (error == 0) {
        error = files.fdatasync(log.fd);
        if (error == EINVAL && !log.regular) {
            error = 0;  // a pipe or a device that has nothing to sync
        }
    }
    if (error == 0) {
        log.whole_size += static_cast<off_t>(bytes.size());
        return 0;
    }
    // Written in part, or written and not known to be on the disk: take it back whole.
    if (log.regular && files.truncate(log.fd, log.whole_size) != 0) {
        log.cut_back_pending = true;
    }
    return error;
}

int replace_metrics_file(FileSystem& files, const MetricsFile& metrics, std::string_view text) {
    const char* temporary = metrics.temporary_path.c_str();
    int fd = -1;
    if (const int error = files.open(temporary, OpenMode::replace_new, file_mode, fd); error != 0) {
        return error;
    }
    // The mode is set outright, whatever the umask: the collector may run as another user.
    std::size_t done = 0;
    int error = files.chmod(fd, file_mode);
    if (error == 0) {
        error = write_fully(files, fd, text, done);
    }
    if (error == 0) {
        error = files.fsync(fd);
    }
    const int close_error = files.close(fd);
    if (error == 0) {
        error = close_error;
    }
    if (error == 0) {
        error = files.rename(temporary, metrics.path.c_str());
    }
    if (error != 0) {
        files.unlink(temporary);
    }
    return error;
}

}  // namespace record
