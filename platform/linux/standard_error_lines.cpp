// Lines on standard error for a run without a terminal.
#include "platform/linux/standard_error_lines.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/linux/write_all.h"

namespace linux_platform {

namespace {

// Writes whole lines to a descriptor, with a journal priority in front when asked, and tells
// whether a descriptor is the journal. For the latter, is_journal_stream hands the variable's
// value and fstat's device and inode to journal_stream_names, which accepts plain decimal numbers
// only. Writing keeps no state between calls: the line is built first, then written while SIGPIPE
// is blocked in the calling thread.
template <typename Number>
bool parse_decimal(std::string_view text, Number& number) {
    if (text.empty()) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The number must use up the whole text: "12345 " gives 12345 but stops one character early,
    // so it is refused.
    return error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

bool journal_stream_names(std::string_view value, dev_t device, ino_t inode) {
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    unsigned long long named_device = 0;
    unsigned long long named_inode = 0;
    // The split is at the first colon, so "8:12345:1" leaves "12345:1" as the inode, which does
    // not parse.
    return parse_decimal(value.substr(0, colon), named_device) &&
           parse_decimal(value.substr(colon + 1), named_inode) &&
           named_device == static_cast<unsigned long long>(device) &&
           named_inode == static_cast<unsigned long long>(inode);
}

bool is_journal_stream(int fd) {
    const char* value = std::getenv("JOURNAL_STREAM");
    struct stat info {};
    return value != nullptr && ::fstat(fd, &info) == 0 &&
           journal_stream_names(value, info.st_dev, info.st_ino);
}

void StandardErrorLines::write(std::string_view line, LinePriority priority) const {
    std::string text;
    // Three characters of priority and one line end.
    text.reserve(line.size() + 4);
    if (journal_) {
        text.push_back('<');
        // One digit is enough, as the priorities run from 3 to 6: warning gives '4'.
        text.push_back(static_cast<char>('0' + static_cast<int>(priority)));
        text.push_back('>');
    }
    text.append(line);
    text.push_back('\n');

    // SIGPIPE held off for this write only, and taken away again if the write raised it, so a
    // standard error that nobody reads any more does not end the run.
    sigset_t pipe_only;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &pipe_only, &before);
    sigset_t pending;
    sigemptyset(&pending);
    // A SIGPIPE already pending is not this write's, so it is remembered here and left alone
    // below.
    const bool was_pending = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    write_all(fd_, text);
    // The signal must be taken while still blocked; restoring the mask first would deliver it.
    if (!was_pending && ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
        const timespec no_wait{0, 0};
        ::sigtimedwait(&pipe_only, nullptr, &no_wait);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace linux_platform
