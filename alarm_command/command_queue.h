// The order and the bounds the lab's alarm command runs in, apart from how a process is made:
// the spawner is a seam, and time comes in as arguments, so every rule is testable in
// simulated time.
//
// Invariants: a thermocouple has at most one command running and at most one event pending
// (the latest: a newer one supersedes it and is counted); at most most_running commands run at
// once; a thermocouple's events start in the order they were posted, so an end never overtakes
// its begin; every command started is either running or has been reported ended; once the run
// is ending nothing new starts.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "alarm_command/alarm_event.h"
#include "core/monotonic_clock.h"

namespace alarm_command {

inline constexpr int most_running = 4;
// From SIGTERM to SIGKILL for a command past its time.
inline constexpr std::chrono::seconds kill_after_terminate{5};
// What the commands still running get once the run ends, before SIGTERM; then SIGKILL after
// end_kill_after_terminate, so that the end of a run is never held up for long.
inline constexpr std::chrono::seconds end_grace{5};
inline constexpr std::chrono::seconds end_kill_after_terminate{1};
// A supersede count waits at most this long to be said while events keep coming.
inline constexpr std::chrono::seconds superseded_report_interval{60};

// alarm_command_timeout_s: 1 to 3600, 30 by default.
inline constexpr int shortest_timeout_s = 1;
inline constexpr int longest_timeout_s = 3600;
inline constexpr int default_timeout_s = 30;

// The spawner's handle of a running command (its process id, for the real one).
using ChildId = std::int64_t;

struct SpawnResult {
    std::optional<ChildId> child;
    int error = 0;  // errno when no child started
};

// How a command ended: its exit status, or the signal that ended it.
struct ChildEnd {
    bool signalled = false;
    int code = 0;
};

enum class GroupSignal { terminate, kill };

class Spawner {
  public:
    virtual ~Spawner() = default;
    // Starts the command for event, never waiting for it.
    virtual SpawnResult spawn(const AlarmEvent& event) = 0;
    // Sends the signal to the command's process group.
    virtual void signal_group(ChildId child, GroupSignal signal) = 0;
};

class CommandQueue {
  public:
    using TimePoint = core::MonotonicClock::TimePoint;

    CommandQueue(Spawner& spawner, std::chrono::seconds timeout)
        : spawner_(spawner), timeout_(timeout) {}

    // Takes an event: started at once when its thermocouple is idle and a place is free, else
    // kept as its thermocouple's pending event (superseding the one kept before).
    void post(const AlarmEvent& event, TimePoint now);
    // The spawner's child has ended (reaped): its report, and the next event may start.
    void ended(ChildId child, ChildEnd how, TimePoint now);
    // Timeouts (SIGTERM, then SIGKILL), the end's grace, pending events, the supersede line.
    void advance(TimePoint now);
    // When advance next has something to do; none while nothing runs or waits.
    std::optional<TimePoint> next_deadline() const;
    // The run ends: nothing new starts (the pending events are counted as not run), and the
    // commands still running get end_grace before SIGTERM.
    void start_ending(TimePoint now);
    bool ending() const { return ending_; }
    // No command running and, unless the run is ending, none pending.
    bool idle() const;
    int running() const { return running_; }

    // The lines for the run's notices since the last call, each without the program's name.
    std::vector<std::string> take_reports();
    // Commands that ended with status 0, and those that failed (could not start, non-zero
    // status, a signal, or killed), since the start.
    std::uint64_t succeeded() const { return succeeded_; }
    std::uint64_t failed() const { return failed_; }
    std::uint64_t superseded() const { return superseded_total_; }

  private:
    // One a thermocouple (module * 6 + tc_number - 1), and one for the test event.
    static constexpr std::size_t slot_count = 13;
    struct Slot {
        std::optional<AlarmEvent> pending;
        bool waiting = false;  // in waiting_
        bool running = false;
        ChildId child = 0;
        AlarmEvent current;  // what the running command was told
        TimePoint started{};
        std::optional<TimePoint> terminated;  // SIGTERM sent
        bool killed = false;                  // SIGKILL sent
        bool timed_out = false;
    };
    static std::size_t slot_of(const AlarmEvent& event);
    void start_waiting(TimePoint now);
    bool any_pending() const;
    void start(Slot& slot, TimePoint now);
    void report(const AlarmEvent& event, const std::string& what);
    void report_superseded(TimePoint now, bool force);

    Spawner& spawner_;
    std::chrono::seconds timeout_;
    std::array<Slot, slot_count> slots_{};
    std::deque<std::size_t> waiting_;  // slots with an event pending, in order of posting
    int running_ = 0;
    bool ending_ = false;
    TimePoint end_deadline_{};
    std::uint64_t superseded_unreported_ = 0;
    std::optional<TimePoint> first_unreported_;
    std::uint64_t superseded_total_ = 0;
    std::uint64_t succeeded_ = 0;
    std::uint64_t failed_ = 0;
    std::vector<std::string> reports_;
};

}  // namespace alarm_command
