// The notify protocol's settings from the environment, and its datagrams.
#include "platform/linux/systemd_notifier.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace linux_platform {

namespace {

// A decimal number of digits only, as the manager writes it; nothing else counts.
bool parse_decimal(const char* text, std::uint64_t& value) {
    // nullptr stands for an unset variable and must be caught before strlen.
    if (text == nullptr || *text == '\0') {
        return false;
    }
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    // Both conditions count: "30s" yields 30 but stops at the "s", and a number too large for 64
    // bits sets error.
    return error == std::errc{} && stop == end;
}

}  // namespace

// The socket name decides first. Without a usable one the defaults are returned and the watchdog
// values are not looked at, so watchdog is true only together with a socket name.
NotifySettings notify_settings(const char* notify_socket, const char* watchdog_usec,
                               const char* watchdog_pid, pid_t own_pid) {
    NotifySettings settings;
    if (notify_socket == nullptr) {
        return settings;
    }
    const std::string_view name(notify_socket);
    // A path, or an abstract name after its "@"; sun_path holds the path and its final NUL.
    const bool usable = name.size() >= 2 && (name.front() == '/' || name.front() == '@') &&
                        name.size() < sizeof(sockaddr_un{}.sun_path);
    // With Linux's 108-byte sun_path, 107 characters pass and 108 do not; abstract names are held
    // to the same limit.
    if (!usable) {
        return settings;
    }
    settings.socket_name = name;
    std::uint64_t interval_us = 0;
    std::uint64_t pid = 0;
    // The interval is only checked to be above 0 and is not kept. A process number that is set
    // must parse and match: "4243" for process 4242 leaves the watchdog off, as does "42x".
    settings.watchdog = parse_decimal(watchdog_usec, interval_us) && interval_us > 0 &&
                        (watchdog_pid == nullptr || (parse_decimal(watchdog_pid, pid) &&
                                                     pid == static_cast<std::uint64_t>(own_pid)));
    return settings;
}

NotifySettings notify_settings_from_environment() {
    return notify_settings(std::getenv("NOTIFY_SOCKET"), std::getenv("WATCHDOG_USEC"),
                           std::getenv("WATCHDOG_PID"), ::getpid());
}

int send_notification(std::string_view socket_name, std::string_view message) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Callers can pass a name that never went through notify_settings, and the memcpy below relies
    // on this size limit.
    if (socket_name.size() < 2 || socket_name.size() >= sizeof address.sun_path ||
        (socket_name.front() != '/' && socket_name.front() != '@')) {
        return EINVAL;
    }
    std::memcpy(address.sun_path, socket_name.data(), socket_name.size());
    // With sun_path at offset 2, "/n" gives 4, then 5 with its NUL. "@ab" stays at 5: the "@"
    // becomes the leading zero byte and no final NUL is counted, since it would become part of the
    // name.
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socket_name.size());
    if (socket_name.front() == '@') {
        address.sun_path[0] = '\0';  // an abstract name: its length is the address's length
    } else {
        length = static_cast<socklen_t>(length + 1);  // the path's final NUL
    }
    // Non-blocking, so a full queue makes sendto fail with EAGAIN instead of waiting.
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return errno;
    }
    const ssize_t sent = ::sendto(fd, message.data(), message.size(), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&address), length);
    // errno is read before close, which may overwrite it.
    const int error = sent < 0 ? errno : 0;
    ::close(fd);
    return error;
}

void SystemdNotifier::ready() {
    send("READY=1");
}

void SystemdNotifier::pass_done(std::uint64_t pass_number, int readings_taken, int readings_total) {
    // send would drop the messages anyway; returning here spares the formatting.
    if (settings_.socket_name.empty()) {
        return;
    }
    // "STATUS=pass 1234: 12 of 12 readings", built without allocating.
    char status[96];
    // The longest text has 69 characters, with a 20-digit pass number and two 11-character ints,
    // so it fits the buffer.
    const int length =
        std::snprintf(status, sizeof status, "STATUS=pass %llu: %d of %d readings",
                      static_cast<unsigned long long>(pass_number), readings_taken, readings_total);
    // snprintf returns the length it wanted, so a value of 96 or more would mean a cut text, which
    // is not sent.
    if (length > 0 && static_cast<std::size_t>(length) < sizeof status) {
        send(std::string_view(status, static_cast<std::size_t>(length)));
    }
    if (settings_.watchdog) {
        send("WATCHDOG=1");
    }
}

void SystemdNotifier::still_alive() {
    if (settings_.watchdog) {
        send("WATCHDOG=1");
    }
}

void SystemdNotifier::reloading() {
    if (settings_.socket_name.empty()) {
        return;
    }
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // For example, 12 s and 345,678,901 ns give 12,345,678; the remainder below a microsecond is
    // cut off.
    const unsigned long long usec = static_cast<unsigned long long>(now.tv_sec) * 1'000'000ULL +
                                    static_cast<unsigned long long>(now.tv_nsec) / 1000ULL;
    // Both assignments travel in one datagram, separated by a line feed, so the time arrives with
    // the reload it belongs to.
    send("RELOADING=1\nMONOTONIC_USEC=" + std::to_string(usec));
}

// Completes what reloading began. The status must hold no line feed, as that would start another
// assignment.
void SystemdNotifier::reloaded(std::string_view status) {
    send("READY=1\nSTATUS=" + std::string(status));
}

void SystemdNotifier::stopping() {
    send("STOPPING=1");
}

// Every message of the class passes here, so an empty name silences them all. The error value is
// dropped, and no descriptor stays open between messages.
void SystemdNotifier::send(std::string_view message) {
    if (!settings_.socket_name.empty()) {
        send_notification(settings_.socket_name, message);
    }
}

}  // namespace linux_platform
