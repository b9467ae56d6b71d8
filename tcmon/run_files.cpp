// The record's files of one run.
#include "tcmon/run_files.h"

#include <chrono>
#include <vector>

#include "files/safe_open.h"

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
        if (settings.metrics_interval_s) {
            metrics_file->interval = std::chrono::seconds(*settings.metrics_interval_s);
        }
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
        // What this start made is removed again while it is empty: the history first, while
        // the log's lock still covers it.
        if (opened.setup_history) {
            record::give_up_log(files, opened.setup_history->file);
        }
        if (opened.log) {
            record::give_up_log(files, *opened.log);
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

std::optional<std::string> same_file_refusal(const RunSettings& settings,
                                             const SettingsSource& source,
                                             files::FileSystem* look) {
    const std::string log_name = source.setting("log");
    const std::string metrics_name = source.setting("metrics");
    std::vector<std::string> paths;
    std::vector<std::string> names;
    if (!settings.log_path.empty()) {
        paths.push_back(settings.log_path);
        names.push_back(log_name);
        // A device or a pipe as the log has neither a history nor a lock file beside it.
        files::FileStatus status;
        if (look == nullptr || look->path_status(settings.log_path.c_str(), status) != 0 ||
            (status.kind != files::FileKind::fifo && status.kind != files::FileKind::other)) {
            paths.push_back(setup::setup_history_path(settings.log_path));
            names.push_back("the set-up history of " + log_name);
            paths.push_back(files::lock_path_for(settings.log_path));
            names.push_back("the lock file of " + log_name);
        }
    }
    if (!settings.metrics_path.empty()) {
        paths.push_back(settings.metrics_path);
        names.push_back(metrics_name);
        paths.push_back(files::lock_path_for(settings.metrics_path));
        names.push_back("the lock file of " + metrics_name);
    }
    const auto same = record::same_file_among(look, paths);
    if (!same) {
        return std::nullopt;
    }
    const std::string why = names[same->first] + " and " + names[same->second] +
                            " name the same file " + record::shown_path(paths[same->second]);
    return source.from_file() ? source.shown_file + ": " + why : why;
}

}  // namespace tcmon
