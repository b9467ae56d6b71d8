// The lab's alarm command run on Linux.
//
// The runner's thread owns the queue, every child and every pidfd and pipe: nothing of them is
// touched from another thread, so only the mailbox (posted_, lines_, the counts) needs the
// mutex.
#include "platform/linux/alarm_command_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <optional>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define RUNNER_HAS_PORT_INSTRUCTIONS 1
#else
#define RUNNER_HAS_PORT_INSTRUCTIONS 0
#endif

extern char** environ;

namespace linux_platform {

namespace {

constexpr std::size_t most_lines_kept = 64;
// The longest line a captured command's output gives; the rest of it is cut.
constexpr std::size_t longest_output_line = 200;
// After the last SIGKILL, how long the end waits for the kernel to let a child go.
constexpr std::chrono::seconds reap_bound{2};

// This thread gives up every port and the right to take one again, so that no command it
// spawns can reach the board: ioperm and iopl are per thread and inherited by a child.
void give_up_ports() {
#if RUNNER_HAS_PORT_INSTRUCTIONS
    static_cast<void>(::ioperm(0, 65536, 0));
    static_cast<void>(::iopl(0));
#endif
}

int pidfd_of(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

struct Child {
    pid_t pid = 0;
    int pidfd = -1;
    int output_fd = -1;   // the read end of its captured output; -1 for none
    std::string partial;  // captured output since its last newline
};

// Spawns with posix_spawn: no shell, standard input /dev/null, output where the settings say,
// every other descriptor closed, default signal dispositions and an empty mask, and a process
// group of its own (so a timeout reaches whatever it started).
class LinuxSpawner final : public alarm_command::Spawner {
  public:
    LinuxSpawner(const AlarmCommandSettings& settings, const std::vector<std::string>& inherited)
        : settings_(settings) {
        for (const std::string& variable : inherited) {
            inherited_.emplace_back(variable);
        }
    }

    alarm_command::SpawnResult spawn(const alarm_command::AlarmEvent& event) override {
        int pipe_fds[2] = {-1, -1};
        if (settings_.output == CommandOutput::captured && ::pipe2(pipe_fds, O_CLOEXEC) != 0) {
            return {std::nullopt, errno};
        }
        const int output_fd = settings_.output == CommandOutput::captured ? pipe_fds[1] : 2;
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawnattr_init(&attributes);
        ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_adddup2(&actions, output_fd, 1);
        if (output_fd != 2) {
            ::posix_spawn_file_actions_adddup2(&actions, output_fd, 2);
        }
        ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        sigset_t all;
        sigset_t none;
        sigfillset(&all);
        sigemptyset(&none);
        ::posix_spawnattr_setsigdefault(&attributes, &all);
        ::posix_spawnattr_setsigmask(&attributes, &none);
        ::posix_spawnattr_setpgroup(&attributes, 0);
        ::posix_spawnattr_setflags(
            &attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

        std::vector<char*> argv;
        for (const std::string& argument : settings_.arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        const std::vector<std::string> environment =
            alarm_command::command_environment(inherited_, event);
        std::vector<char*> envp;
        for (const std::string& variable : environment) {
            envp.push_back(const_cast<char*>(variable.c_str()));
        }
        envp.push_back(nullptr);

        pid_t pid = 0;
        const int error =
            ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attributes);
        if (pipe_fds[1] != -1) {
            ::close(pipe_fds[1]);
        }
        if (error != 0) {
            if (pipe_fds[0] != -1) {
                ::close(pipe_fds[0]);
            }
            return {std::nullopt, error};
        }
        Child child;
        child.pid = pid;
        child.pidfd = pidfd_of(pid);
        child.output_fd = pipe_fds[0];
        children[pid] = std::move(child);
        return {static_cast<alarm_command::ChildId>(pid), 0};
    }

    void signal_group(alarm_command::ChildId child, alarm_command::GroupSignal signal) override {
        // Only a child not yet reaped: its group cannot have been taken by another.
        if (children.count(static_cast<pid_t>(child)) != 0) {
            ::kill(-static_cast<pid_t>(child),
                   signal == alarm_command::GroupSignal::terminate ? SIGTERM : SIGKILL);
        }
    }

    std::map<pid_t, Child> children;

  private:
    const AlarmCommandSettings& settings_;
    std::vector<std::string_view> inherited_;
};

}  // namespace

AlarmCommandRunner::AlarmCommandRunner(AlarmCommandSettings settings)
    : settings_(std::move(settings)) {
    for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable) {
        inherited_environment_.emplace_back(*variable);
    }
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The thread takes no signal: the run's handlers stay on the threads that expect them.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    thread_ = std::thread([this] { run_thread(); });
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

AlarmCommandRunner::~AlarmCommandRunner() {
    finish();
    if (wake_fd_ != -1) {
        ::close(wake_fd_);
    }
}

void AlarmCommandRunner::wake() {
    const std::uint64_t one = 1;
    // Full only when the count would overflow, which wakes the thread all the same.
    if (::write(wake_fd_, &one, sizeof one) < 0) {
        return;
    }
}

void AlarmCommandRunner::post(const alarm_command::AlarmEvent& event) {
    {
        std::lock_guard lock(mutex_);
        if (finish_requested_) {
            return;
        }
        posted_.push_back(event);
        idle_ = false;
    }
    wake();
}

std::vector<std::string> AlarmCommandRunner::take_lines() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> taken(lines_.begin(), lines_.end());
    lines_.clear();
    return taken;
}

void AlarmCommandRunner::add_line(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
    while (lines_.size() > most_lines_kept) {
        lines_.pop_front();
    }
}

void AlarmCommandRunner::finish() {
    {
        std::lock_guard lock(mutex_);
        finish_requested_ = true;
    }
    wake();
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool AlarmCommandRunner::wait_until_idle(std::chrono::steady_clock::duration bound) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [this] { return idle_ || thread_done_; }) && idle_;
}

std::uint64_t AlarmCommandRunner::succeeded() {
    std::lock_guard lock(mutex_);
    return succeeded_;
}

std::uint64_t AlarmCommandRunner::failed() {
    std::lock_guard lock(mutex_);
    return failed_;
}

void AlarmCommandRunner::run_thread() {
    give_up_ports();
    using Clock = std::chrono::steady_clock;
    LinuxSpawner spawner(settings_, inherited_environment_);
    alarm_command::CommandQueue queue(spawner, settings_.timeout);
    std::optional<Clock::time_point> give_up_at;  // once the end has killed all

    auto read_output = [this](Child& child) {
        char block[512];
        const ssize_t got = ::read(child.output_fd, block, sizeof block);
        if (got <= 0) {
            if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                ::close(child.output_fd);
                child.output_fd = -1;
                if (!child.partial.empty()) {
                    add_line(std::move(child.partial));
                    child.partial.clear();
                }
            }
            return;
        }
        for (ssize_t i = 0; i < got; ++i) {
            const char c = block[i];
            if (c == '\n') {
                add_line(std::move(child.partial));
                child.partial.clear();
            } else if (child.partial.size() < longest_output_line) {
                // Nothing that could move the terminal's cursor reaches row 25.
                child.partial.push_back(c >= ' ' && c != 127 ? c : ' ');
            }
        }
    };

    for (;;) {
        std::deque<alarm_command::AlarmEvent> posted;
        bool finishing = false;
        {
            std::lock_guard lock(mutex_);
            posted.swap(posted_);
            finishing = finish_requested_;
        }
        const Clock::time_point now = Clock::now();
        for (const alarm_command::AlarmEvent& event : posted) {
            queue.post(event, now);
        }
        if (finishing) {
            queue.start_ending(now);
        }
        queue.advance(now);

        // Reap whatever has ended; a child without a pidfd is looked at each round.
        for (auto it = spawner.children.begin(); it != spawner.children.end();) {
            Child& child = it->second;
            int status = 0;
            const pid_t got = ::waitpid(child.pid, &status, WNOHANG);
            if (got == 0) {
                ++it;
                continue;
            }
            alarm_command::ChildEnd how;
            if (got == child.pid && WIFSIGNALED(status)) {
                how = {true, WTERMSIG(status)};
            } else if (got == child.pid) {
                how = {false, WEXITSTATUS(status)};
            }
            // Output still in its pipe is read before the pipe closes.
            while (child.output_fd != -1) {
                read_output(child);
            }
            if (child.pidfd != -1) {
                ::close(child.pidfd);
            }
            const auto pid = child.pid;
            it = spawner.children.erase(it);
            queue.ended(pid, how, Clock::now());
        }

        for (std::string& line : queue.take_reports()) {
            add_line(std::move(line));
        }
        const bool idle = queue.idle();
        {
            std::lock_guard lock(mutex_);
            succeeded_ = queue.succeeded();
            failed_ = queue.failed();
            idle_ = idle && posted_.empty();
        }
        changed_.notify_all();
        if (finishing && spawner.children.empty()) {
            break;
        }
        if (finishing && queue.running() > 0 && !queue.next_deadline() && !give_up_at) {
            give_up_at = Clock::now() + reap_bound;
        }
        if (give_up_at && Clock::now() >= *give_up_at) {
            break;  // a child the kernel holds past SIGKILL: init reaps it after the run
        }

        std::vector<pollfd> watched;
        watched.push_back({wake_fd_, POLLIN, 0});
        bool without_pidfd = false;
        for (auto& [pid, child] : spawner.children) {
            if (child.pidfd != -1) {
                watched.push_back({child.pidfd, POLLIN, 0});
            } else {
                without_pidfd = true;
            }
            if (child.output_fd != -1) {
                watched.push_back({child.output_fd, POLLIN, 0});
            }
        }
        int timeout_ms = -1;
        if (const auto deadline = queue.next_deadline()) {
            const auto wait =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
            timeout_ms = static_cast<int>(std::max<std::int64_t>(0, wait.count()));
        }
        if (without_pidfd || give_up_at) {
            timeout_ms = timeout_ms < 0 ? 100 : std::min(timeout_ms, 100);
        }
        if (::poll(watched.data(), watched.size(), timeout_ms) > 0) {
            std::uint64_t count = 0;
            if ((watched[0].revents & POLLIN) != 0) {
                if (::read(wake_fd_, &count, sizeof count) < 0) {
                    count = 0;  // drained by another read: nothing lost
                }
            }
            for (auto& [pid, child] : spawner.children) {
                if (child.output_fd == -1) {
                    continue;
                }
                for (const pollfd& entry : watched) {
                    if (entry.fd == child.output_fd && entry.revents != 0) {
                        read_output(child);
                        break;
                    }
                }
            }
        }
    }
    for (std::string& line : queue.take_reports()) {
        add_line(std::move(line));
    }
    std::lock_guard lock(mutex_);
    thread_done_ = true;
    succeeded_ = queue.succeeded();
    failed_ = queue.failed();
    changed_.notify_all();
}

}  // namespace linux_platform
