// The lab's alarm command run on Linux: a thread of its own that has given up every I/O port
// (port permissions are per thread, and a child inherits its spawning thread's), spawning each
// command without a shell through posix_spawn and watching it through a pidfd, so that the
// pass only ever hands over an event.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "alarm_command/alarm_event.h"
#include "alarm_command/command_queue.h"

namespace linux_platform {

// Where a command's standard output and error go: the run's standard error (the journal under
// the service), or a pipe whose lines come back through take_lines, for a run whose screen is
// shown (so nothing is written over it).
enum class CommandOutput { standard_error, captured };

struct AlarmCommandSettings {
    std::vector<std::string> arguments;  // the absolute path first
    std::chrono::seconds timeout{alarm_command::default_timeout_s};
    CommandOutput output = CommandOutput::standard_error;
};

// Invariants: every child spawned is reaped by the runner's thread before it ends (no zombie);
// post and take_lines only take the mutex for a copy, so the caller never waits on a command.
class AlarmCommandRunner {
  public:
    explicit AlarmCommandRunner(AlarmCommandSettings settings);
    ~AlarmCommandRunner();
    AlarmCommandRunner(const AlarmCommandRunner&) = delete;
    AlarmCommandRunner& operator=(const AlarmCommandRunner&) = delete;

    // Hands the event over; it runs as the queue's rules allow.
    void post(const alarm_command::AlarmEvent& event);
    // The report lines (failures, supersede counts) and, for captured output, each line a
    // command wrote, since the last call; at most the newest 64 are kept between calls.
    std::vector<std::string> take_lines();
    // The end of the run: commands still running get their grace, then SIGTERM and SIGKILL;
    // comes back once they are reaped (a few seconds at most). Again: nothing more to do.
    void finish();
    // Waits until nothing runs or waits, for at most bound; whether it got there.
    bool wait_until_idle(std::chrono::steady_clock::duration bound);
    // Commands that ended with status 0, and those that failed.
    std::uint64_t succeeded();
    std::uint64_t failed();

  private:
    void run_thread();
    void wake();
    void add_line(std::string line);

    AlarmCommandSettings settings_;
    std::vector<std::string> inherited_environment_;
    int wake_fd_ = -1;  // an eventfd that post and finish write to

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<alarm_command::AlarmEvent> posted_;
    std::deque<std::string> lines_;
    bool finish_requested_ = false;
    bool idle_ = true;
    bool thread_done_ = false;
    std::uint64_t succeeded_ = 0;
    std::uint64_t failed_ = 0;
    std::thread thread_;
};

}  // namespace linux_platform
