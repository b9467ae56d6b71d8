// The set-up history beside the log.
#include "setup/setup_history.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/safe_open.h"
#include "setup/toml_parser.h"

namespace setup {

std::string setup_history_path(std::string_view log_path) {
    return std::string(log_path) + ".setup";
}

namespace {

// Where the last entry starts: its "[[setup]]" line, or npos when there is none.
std::size_t last_entry_start(std::string_view history) {
    constexpr std::string_view header = "[[setup]]";
    for (std::size_t at = history.rfind(header); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : history.rfind(header, at - 1)) {
        if (at == 0 || history[at - 1] == '\n') {
            return at;
        }
    }
    return std::string_view::npos;
}

}  // namespace

bool last_entry_is(std::string_view history, const RunSetup& run) {
    const std::size_t start = last_entry_start(history);
    if (start == std::string_view::npos) {
        return false;
    }
    std::pair<std::size_t, std::size_t> refused_at;
    std::optional<toml::parse_result> parsed =
        parse_toml(history.substr(start), "history", refused_at);
    if (!parsed || !*parsed) {
        return false;
    }
    const toml::array* entries = parsed->table()["setup"].as_array();
    if (entries == nullptr || entries->size() != 1 || !entries->back().is_table()) {
        return false;
    }
    toml::table last = *entries->back().as_table();
    last.erase("from");
    std::optional<toml::parse_result> wanted =
        parse_toml(history_entry_body(run), "entry", refused_at);
    return wanted && *wanted && last == wanted->table();
}

namespace {

std::string refusal(std::string_view what, const std::string& path, int error,
                    std::string_view user_name = {}) {
    std::string text = std::string(what) + " " + record::shown_path(path);
    if (!user_name.empty() && (error == EACCES || error == EPERM)) {
        text += " as user " + record::shown_path(user_name);
    }
    return text + ": " + std::strerror(error);
}

std::string open_refusal(const std::string& path, int error, std::string_view user_name) {
    if (error == ELOOP) {
        return "the set-up history " + record::shown_path(path) +
               " is a symbolic link, which the log does not follow";
    }
    if (error == ENXIO) {
        return "the set-up history " + record::shown_path(path) + " is a FIFO that nothing reads";
    }
    return refusal("cannot open the set-up history", path, error, user_name);
}

}  // namespace

HistoryOpening open_setup_history(files::FileSystem& files, std::string_view log_path,
                                  const RunSetup& run, std::string_view user_name) {
    const std::string path = setup_history_path(log_path);
    record::SetupHistoryFile history;
    history.file.path = path;
    files::FileStatus status;
    if (const int error =
            files::open_to_append(files, path, history.file.fd, status, history.file.created);
        error != 0) {
        history.file.fd = -1;
        return {std::nullopt, open_refusal(path, error, user_name)};
    }
    history.file.known_size = status.size;
    history.file.regular = status.regular();
    auto refuse = [&](std::string why) {
        record::give_up_log(files, history.file);
        return HistoryOpening{std::nullopt, std::move(why)};
    };
    if (!status.regular()) {
        return refuse("the set-up history " + record::shown_path(path) + " is not a regular file");
    }
    if (status.owner != files.own_user()) {
        return refuse(record::not_own_refusal(files, "the set-up history", path, status.owner));
    }
    // Only the last entry counts, and one is never larger than a set-up file: the end alone is
    // read, however large the file has grown.
    const off_t tail_start = status.size > static_cast<off_t>(history_tail_bytes)
                                 ? status.size - static_cast<off_t>(history_tail_bytes)
                                 : 0;
    std::string text;
    char block[4096];
    while (text.size() < history_tail_bytes) {
        std::size_t got = 0;
        const int error = files.pread(history.file.fd, block,
                                      std::min(sizeof block, history_tail_bytes - text.size()),
                                      tail_start + static_cast<off_t>(text.size()), got);
        if (error == EINTR) {
            continue;
        }
        if (error != 0) {
            return refuse(refusal("cannot read the set-up history", path, error));
        }
        if (got == 0) {
            break;
        }
        text.append(block, got);
    }
    if (!last_entry_is(text, run)) {
        history.entry = history_entry_body(run);
        if (!text.empty()) {
            history.lead = text.ends_with('\n') ? "\n" : "\n\n";
        }
    }
    return {std::move(history), {}};
}

}  // namespace setup
