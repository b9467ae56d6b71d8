// The service manager's notify protocol: one datagram per message to the AF_UNIX socket that
// NOTIFY_SOCKET names ("/path", or "@name" for an abstract name), written here in a few lines
// so a binary that may carry a file capability links no manager library.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/service_notifier.h"

namespace linux_platform {

// Where the messages go, as the manager's environment says. An empty socket_name sends nothing.
struct NotifySettings {
    std::string socket_name;  // NOTIFY_SOCKET when it is "/..." or "@..." and fits a socket path
    bool watchdog = false;    // WATCHDOG_USEC a positive number, and WATCHDOG_PID unset or us
};

// The settings from the three variables' values (nullptr: unset) for the process own_pid.
NotifySettings notify_settings(const char* notify_socket, const char* watchdog_usec,
                               const char* watchdog_pid, pid_t own_pid);
// The same from this process's environment.
NotifySettings notify_settings_from_environment();

// Sends message as one datagram to socket_name, without waiting: a manager whose queue is full
// loses this message rather than holding up the monitor. 0, or the errno value (EINVAL for a
// name that is no socket address).
int send_notification(std::string_view socket_name, std::string_view message);

// READY=1, STATUS=pass N: K of T readings, WATCHDOG=1 (when asked for: after each pass, and
// while the run waits between passes) and STOPPING=1, one datagram each. A manager that cannot be
// reached is no reason to stop measuring: failures are dropped.
class SystemdNotifier final : public core::ServiceNotifier {
  public:
    explicit SystemdNotifier(NotifySettings settings) : settings_(std::move(settings)) {}

    void ready() override;
    void pass_done(std::uint64_t pass_number, int readings_taken, int readings_total) override;
    void still_alive() override;
    // RELOADING=1 with MONOTONIC_USEC (the monotonic clock's microseconds, which the manager
    // needs to match the reload), then READY=1 with STATUS=status: one datagram each.
    void reloading() override;
    void reloaded(std::string_view status) override;
    void stopping() override;

  private:
    void send(std::string_view message);
    NotifySettings settings_;
};

}  // namespace linux_platform
