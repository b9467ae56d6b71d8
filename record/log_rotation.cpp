// The log through a rotation.
#include "record/log_rotation.h"

#include <cerrno>
#include <string>

#include "record/csv_record.h"

namespace record {

namespace {

// More than this in a log emptied a moment ago is not rows of ours written since: the file is
// then left as it is, with only a line end put before the next row where one is missing.
constexpr off_t most_kept_after_emptying = 64 * 1024;

bool same_file(const files::FileStatus& a, const files::FileStatus& b) {
    return a.device == b.device && a.inode == b.inode;
}

// Reads the first size bytes of the file; false when they cannot all be had.
bool read_start(files::FileSystem& files, int fd, std::string& text, off_t size) {
    text.assign(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        std::size_t got = 0;
        const int error =
            files.pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(done), got);
        if (error == EINTR) {
            continue;
        }
        if (error != 0 || got == 0) {
            return false;
        }
        done += got;
    }
    return true;
}

// The open log holds size bytes, fewer than were written to it.
void take_up_shortened(files::FileSystem& files, LogFile& log, off_t size) {
    // A partial row of ours is no longer the file's last bytes: never cut back to it.
    log.cut_back.reset();
    log.known_size = size;
    if (size == 0) {
        log.lead = LogLead::header;
        return;
    }
    std::string text;
    if (size > most_kept_after_emptying || !read_start(files, log.fd, text, size) ||
        text.starts_with(csv_header(log.module_count))) {
        char last = '\n';
        std::size_t got = 0;
        files.pread(log.fd, &last, 1, size - 1, got);
        log.lead = last == '\n' ? LogLead::nothing : LogLead::line_end;
        return;
    }
    // Rows written between the emptying and this look: the file starts again with the header,
    // and they follow it.
    if (files.truncate(log.fd, 0) != 0) {
        log.lead = LogLead::line_end;
        return;
    }
    log.known_size = 0;
    std::string again(csv_header(log.module_count));
    again += '\n';
    again += text;
    if (!text.ends_with('\n')) {
        again += '\n';
    }
    if (append_whole(files, log, again) != 0) {
        log.lead = LogLead::header;
    }
}

}  // namespace

int follow_rotation(files::FileSystem& files, LogFile& log, std::int64_t now_unix_ms) {
    if (!log.regular) {
        return 0;
    }
    files::FileStatus open_status;
    const bool open_known = files.status(log.fd, open_status) == 0;
    if (open_known && open_status.size < log.known_size) {
        take_up_shortened(files, log, open_status.size);
    }
    files::FileStatus at_path;
    const int error = files.path_status(log.path.c_str(), at_path);
    if (error != 0 && error != ENOENT) {
        return 0;  // the path cannot be looked at now: go on with the open file
    }
    if (error == 0 && (!open_known || same_file(at_path, open_status))) {
        return 0;  // still the file at the path (its lock is ours: it is never opened twice)
    }
    LogOpening opening = open_log(files, log.path, {}, log.module_count, now_unix_ms);
    if (!opening.log) {
        return opening.error != 0 ? opening.error : reopen_refused;
    }
    files.close(log.fd);
    log = std::move(*opening.log);
    return 0;
}

}  // namespace record
