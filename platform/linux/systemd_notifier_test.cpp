// The notify protocol against real AF_UNIX datagram sockets that the tests bind, by path and by
// abstract name, and the settings the manager's environment gives.
#include "platform/linux/systemd_notifier.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace linux_platform {
namespace {

// A manager's notify socket: bound at a path in a fresh folder, or at an abstract name.
class ManagerSocket {
  public:
    enum class Kind { path, abstract };
    explicit ManagerSocket(Kind kind) {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socklen_t length = 0;
        if (kind == Kind::path) {
            // mkdtemp replaces the X's in place, so this has to be a writable array and not a
            // pointer to a literal.
            char folder[] = "/tmp/notify-test-XXXXXX";
            folder_ = ::mkdtemp(folder) != nullptr ? folder : "";
            name_ = folder_ + "/notify";
            std::strcpy(address.sun_path, name_.c_str());
            // The whole structure may be given as the length for a path: the zeroed rest ends the
            // name at its NUL.
            length = static_cast<socklen_t>(sizeof address);
        } else {
            // The process number keeps test programs that run at the same time from claiming the
            // same abstract name.
            name_ = "@tcmon-notify-test-" + std::to_string(::getpid());
            std::memcpy(address.sun_path, name_.data(), name_.size());
            address.sun_path[0] = '\0';
            // An abstract name is exactly as long as the address says, so this must match the
            // length that send_notification computes; counting the zero padding too would bind
            // another name.
            length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name_.size());
        }
        // ADD_FAILURE is used because the ASSERT macros return from the function, which a
        // constructor does not allow.
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0) {
            ADD_FAILURE() << "cannot bind " << name_ << ": " << std::strerror(errno);
        }
    }
    ~ManagerSocket() {
        ::close(fd_);
        // Only a path leaves something on disk. The socket's file goes first, as rmdir removes
        // only an empty folder.
        if (!folder_.empty()) {
            ::unlink(name_.c_str());
            ::rmdir(folder_.c_str());
        }
    }
    const std::string& name() const { return name_; }
    int fd() const { return fd_; }

    // Every datagram that has arrived, without waiting.
    std::vector<std::string> received() {
        std::vector<std::string> messages;
        char buffer[512];
        // Zero is a valid count here, an empty datagram; the loop ends at -1, which MSG_DONTWAIT
        // gives once the queue is empty. A datagram above 512 bytes would be cut.
        for (ssize_t count; (count = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT)) >= 0;) {
            messages.emplace_back(buffer, static_cast<std::size_t>(count));
        }
        return messages;
    }

  private:
    int fd_ = -1;
    // Stays empty for an abstract name, which tells the destructor that there is nothing to
    // remove.
    std::string folder_;
    // Keeps the "@" form for an abstract name, as the notifier expects it, though the bound
    // address has a zero byte there.
    std::string name_;
};

using Messages = std::vector<std::string>;

// Messages are compared as a list, so the test covers their order and their boundaries: two
// messages joined in one datagram would fail. Each pass gives its status first and the watchdog
// message after it.
TEST(SystemdNotifier, SendsEachMessageAsOneDatagramByPathAndByAbstractName) {
    for (const auto kind : {ManagerSocket::Kind::path, ManagerSocket::Kind::abstract}) {
        ManagerSocket manager(kind);
        SystemdNotifier notifier(NotifySettings{manager.name(), true});
        notifier.ready();
        notifier.pass_done(1, 12, 12);
        notifier.pass_done(1234, 7, 12);
        notifier.stopping();
        EXPECT_EQ(manager.received(),
                  (Messages{"READY=1", "STATUS=pass 1: 12 of 12 readings", "WATCHDOG=1",
                            "STATUS=pass 1234: 7 of 12 readings", "WATCHDOG=1", "STOPPING=1"}))
            << manager.name();
    }
}

TEST(SystemdNotifier, NoWatchdogMessageWhenTheManagerAsksForNone) {
    ManagerSocket manager(ManagerSocket::Kind::abstract);
    SystemdNotifier notifier(NotifySettings{manager.name(), false});
    // The largest 64-bit number, 20 digits, shows that the status text is neither cut nor printed
    // as signed.
    notifier.pass_done(18446744073709551615u, 0, 12);
    EXPECT_EQ(manager.received(), (Messages{"STATUS=pass 18446744073709551615: 0 of 12 readings"}));
}

TEST(SystemdNotifier, AManagerThatCannotBeReachedChangesNothing) {
    // A socket that is gone, and one whose queue is full: the calls return at once.
    SystemdNotifier gone(NotifySettings{"/tmp/no-such-folder-for-tcmon/notify", true});
    // Nothing is bound at that path, so each send fails; the notifier has no result to check, and
    // the test only needs the calls to return.
    gone.ready();
    gone.pass_done(1, 12, 12);
    ManagerSocket manager(ManagerSocket::Kind::path);
    int sent = 0;
    // Nobody reads the socket, so its queue fills up and a send fails. The limit of 100000 keeps
    // the loop finite if that never happens.
    while (send_notification(manager.name(), "WATCHDOG=1") == 0 && sent < 100000) {
        ++sent;
    }
    EXPECT_LT(sent, 100000);
    // EAGAIN shows that the loop above ended on a full queue and not on some other error.
    EXPECT_EQ(send_notification(manager.name(), "WATCHDOG=1"), EAGAIN);
    SystemdNotifier full(NotifySettings{manager.name(), true});
    full.pass_done(2, 12, 12);
    full.stopping();
    // Exactly the datagrams accepted before the queue was full are there; those of the notifier
    // called full were dropped.
    EXPECT_EQ(manager.received().size(), static_cast<std::size_t>(sent));
}

TEST(SendNotification, SaysWhyADatagramDidNotGo) {
    // A path without a file gives ENOENT, while an abstract name that no socket holds gives
    // ECONNREFUSED; both come from the system.
    EXPECT_EQ(send_notification("/tmp/no-such-folder-for-tcmon/notify", "READY=1"), ENOENT);
    EXPECT_EQ(send_notification("@tcmon-nobody-listens-here", "READY=1"), ECONNREFUSED);
    // This name and the two after it are refused by the function's own check, before a socket is
    // made: no leading "/" or "@", nothing after the "@", and 201 characters.
    EXPECT_EQ(send_notification("relative/notify", "READY=1"), EINVAL);
    EXPECT_EQ(send_notification("@", "READY=1"), EINVAL);
    EXPECT_EQ(send_notification("/" + std::string(200, 'x'), "READY=1"), EINVAL);
}

TEST(NotifySettings, FromTheManagersEnvironment) {
    // The slash and 106 letters make 107 characters, the most that is accepted; one more is
    // refused.
    const std::string longest_path = "/" + std::string(106, 'x');  // with its NUL, 108 bytes
    const std::string too_long_path = longest_path + "x";
    struct Case {
        const char* name;
        const char* notify_socket;
        const char* watchdog_usec;
        const char* watchdog_pid;
        std::string socket_name;
        bool watchdog;
    };
    // The process number is taken as 4242 in every case. "no manager" has a valid watchdog
    // interval and still expects false, because the missing socket ends the look early.
    const Case cases[] = {
        {"no manager", nullptr, "30000000", nullptr, "", false},
        {"empty", "", nullptr, nullptr, "", false},
        {"relative path", "run/notify", nullptr, nullptr, "", false},
        {"a bare @", "@", nullptr, nullptr, "", false},
        {"too long for a socket address", too_long_path.c_str(), nullptr, nullptr, "", false},
        {"longest path", longest_path.c_str(), nullptr, nullptr, longest_path, false},
        {"path, no watchdog", "/run/systemd/notify", nullptr, nullptr, "/run/systemd/notify",
         false},
        {"abstract", "@/org/freedesktop/systemd1/notify", nullptr, nullptr,
         "@/org/freedesktop/systemd1/notify", false},
        {"watchdog for any process", "/n", "30000000", nullptr, "/n", true},
        {"watchdog for this process", "/n", "30000000", "4242", "/n", true},
        {"watchdog for another process", "/n", "30000000", "4243", "/n", false},
        {"watchdog of 0 us", "/n", "0", nullptr, "/n", false},
        {"watchdog not a number", "/n", "30s", nullptr, "/n", false},
        {"watchdog empty", "/n", "", nullptr, "/n", false},
        {"watchdog negative", "/n", "-1", nullptr, "/n", false},
        {"watchdog process not a number", "/n", "30000000", "42x", "/n", false},
    };
    for (const Case& c : cases) {
        const NotifySettings settings =
            notify_settings(c.notify_socket, c.watchdog_usec, c.watchdog_pid, 4242);
        EXPECT_EQ(settings.socket_name, c.socket_name) << c.name;
        EXPECT_EQ(settings.watchdog, c.watchdog) << c.name;
    }
}

TEST(NotifySettings, ReadsThisProcesssEnvironment) {
    const std::string own_pid = std::to_string(::getpid());
    ::setenv("NOTIFY_SOCKET", "@tcmon-test", 1);
    ::setenv("WATCHDOG_USEC", "5000000", 1);
    ::setenv("WATCHDOG_PID", own_pid.c_str(), 1);
    // The settings own a copy of the name, so the variables can be unset before the checks, and a
    // failed check leaves none behind.
    const NotifySettings settings = notify_settings_from_environment();
    ::unsetenv("NOTIFY_SOCKET");
    ::unsetenv("WATCHDOG_USEC");
    ::unsetenv("WATCHDOG_PID");
    EXPECT_EQ(settings.socket_name, "@tcmon-test");
    EXPECT_TRUE(settings.watchdog);
    // A second call after the unsetting shows that the environment is read each time and not
    // remembered.
    EXPECT_EQ(notify_settings_from_environment().socket_name, "");
}

}  // namespace
}  // namespace linux_platform
