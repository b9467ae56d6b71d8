// The set-up history beside the log.
#include "setup/setup_history.h"

#include <cerrno>
#include <cstring>

#include "files/safe_open.h"
#include "setup/toml_parser.h"

namespace setup {

std::string setup_history_path(std::string_view log_path) {
    return std::string(log_path) + ".setup";
}

bool last_entry_is(std::string_view history, const RunSetup& run) {
    toml::parse_result parsed = toml::parse(history);
    if (!parsed) {
        return false;
    }
    const toml::array* entries = parsed.table()["setup"].as_array();
    // The tests run in this order because back() needs an array that exists and is not empty.
    if (entries == nullptr || entries->empty() || !entries->back().is_table()) {
        return false;
    }
    toml::table last = *entries->back().as_table();
    // Erased from a copy: the body written for the run has no from, so an entry that kept its own
    // would not match.
    last.erase("from");
    // The run's set-up goes through the same text and parser as the entry, so tables are compared,
    // and key order and spacing do not count.
    toml::parse_result wanted = toml::parse(history_entry_body(run));
    return wanted && last == wanted.table();
}

namespace {

std::string refusal(std::string_view what, const std::string& path, int error,
                    std::string_view user_name = {}) {
    std::string text = std::string(what) + " " + record::shown_path(path);
    // The user is named only where permission is the cause; the lock and read refusals pass no
    // user.
    if (!user_name.empty() && (error == EACCES || error == EPERM)) {
        text += " as user " + record::shown_path(user_name);
    }
    return text + ": " + std::strerror(error);
}

}  // namespace

HistoryOpening open_setup_history(files::FileSystem& files, std::string_view log_path,
                                  const RunSetup& run, std::string_view user_name) {
    const std::string path = setup_history_path(log_path);
    record::SetupHistoryFile history;
    files::FileStatus status;
    if (const int error = files::open_to_append(files, path, history.file.fd, status); error != 0) {
        return {std::nullopt,
                error == ELOOP ? "the set-up history " + record::shown_path(path) +
                                     " is a symbolic link, which the log does not "
                                     "follow"
                               : refusal("cannot open the set-up history", path, error, user_name)};
    }
    // From here on the descriptor is open and a refusal hands none back, so each later refusal
    // must close it through this.
    auto refuse = [&](std::string why) {
        files.close(history.file.fd);
        return HistoryOpening{std::nullopt, std::move(why)};
    };
    if (!status.regular()) {
        return refuse("the set-up history " + record::shown_path(path) + " is not a regular file");
    }
    // Locked before the read, so that another monitor taking the same lock cannot add an entry
    // between the comparison and the writing.
    if (const int error = files.lock(history.file.fd); error != 0) {
        return refuse(error == EWOULDBLOCK
                          ? "the set-up history " + record::shown_path(path) +
                                " is already being written by another monitor"
                          : refusal("cannot lock the set-up history", path, error));
    }
    std::string text;
    char block[4096];
    for (;;) {
        std::size_t got = 0;
        // The offset is what has been read so far: 5000 bytes may come as 4096 from 0 and 904 from
        // 4096, then 0 from 5000 ends the loop. An interrupted read is tried again at the same
        // offset.
        const int error =
            files.pread(history.file.fd, block, sizeof block, static_cast<off_t>(text.size()), got);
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
            // A text that ends its last line needs one newline for a blank line; a cut-off last
            // line needs two.
            history.lead = text.ends_with('\n') ? "\n" : "\n\n";
        }
    }
    return {std::move(history), {}};
}

}  // namespace setup
