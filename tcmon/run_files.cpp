// The record's files of one run.
#include "tcmon/run_files.h"

namespace tcmon {

std::optional<RunFiles> open_run_files(files::FileSystem& files, const RunSettings& settings,
                                       std::string_view run_user, std::int64_t now_unix_ms,
                                       std::string& error) {
    const std::string& log_path = settings.log_path;
    const std::string& metrics_path = settings.metrics_path;
    RunFiles opened;
    std::optional<record::MetricsFile> metrics_file;
    if (!metrics_path.empty()) {
        metrics_file = record::metrics_file_for(metrics_path);
        if (auto refusal = record::check_metrics_path(files, *metrics_file)) {
            error = std::move(*refusal);
            return std::nullopt;
        }
    }
    // A write past the file-size limit fails and is said, as a full disk is, in place of
    // ending the run by SIGXFSZ with half a row written.
    if (!log_path.empty() || metrics_file) {
        files.ignore_file_size_signal();
    }
    auto refuse = [&](std::string reason) -> std::optional<RunFiles> {
        if (opened.log) {
            files.close(opened.log->fd);
        }
        if (opened.setup_history) {
            files.close(opened.setup_history->file.fd);
        }
        if (metrics_file && metrics_file->lock_fd != -1) {
            files.close(metrics_file->lock_fd);
        }
        error = std::move(reason);
        return std::nullopt;
    };
    if (!log_path.empty()) {
        record::LogOpening opening =
            record::open_log(files, log_path, run_user, settings.module_count, now_unix_ms);
        if (!opening.log) {
            return refuse(std::move(opening.refusal));
        }
        opened.log = opening.log;
        opened.start_notice = std::move(opening.notice);
        // The set-up each row was written with, beside a log on disk (a device or a pipe has
        // no folder of its own to keep it in).
        if (opened.log->regular) {
            setup::HistoryOpening history =
                setup::open_setup_history(files, log_path, settings.run_setup(), run_user);
            if (!history.history) {
                return refuse(std::move(history.refusal));
            }
            opened.setup_history = std::move(history.history);
        }
    }
    if (metrics_file) {
        // The same file for both would have every row replaced by the metrics.
        files::FileStatus log_status;
        files::FileStatus metrics_status;
        if (opened.log && files.status(opened.log->fd, log_status) == 0 &&
            files.path_status(metrics_path.c_str(), metrics_status) == 0 &&
            log_status.device == metrics_status.device &&
            log_status.inode == metrics_status.inode) {
            return refuse("--log and --metrics name the same file " +
                          record::shown_path(metrics_path));
        }
        if (auto refusal = record::check_metrics_folder(files, *metrics_file, run_user)) {
            return refuse(std::move(*refusal));
        }
        if (auto refusal = record::lock_metrics_file(files, *metrics_file, run_user)) {
            return refuse(std::move(*refusal));
        }
        opened.metrics = std::move(metrics_file);
    }
    return opened;
}

}  // namespace tcmon
