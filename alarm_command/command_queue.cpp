// The alarm command's order and bounds.
#include "alarm_command/command_queue.h"

#include <algorithm>
#include <cstring>

namespace alarm_command {

std::size_t CommandQueue::slot_of(const AlarmEvent& event) {
    if (event.event == EventKind::test) {
        return slot_count - 1;
    }
    // Module 1, number 3 gives 1 * 6 + 3 - 1 = 8. The clamp to 0 to 11 keeps an out-of-range event
    // inside the array and out of slot 12, the test event's.
    const int index = event.module * 6 + event.tc_number - 1;
    return static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(slot_count) - 2));
}

void CommandQueue::post(const AlarmEvent& event, TimePoint now) {
    // An event posted after the end began is dropped without a report and is not in the "not run"
    // count, which start_ending has already taken.
    if (ending_) {
        return;
    }
    const std::size_t index = slot_of(event);
    Slot& slot = slots_[index];
    if (slot.pending) {
        ++superseded_unreported_;
        ++superseded_total_;
        // Keeps the time of the oldest unreported supersede, so a steady flood cannot keep pushing
        // the report back.
        if (!first_unreported_) {
            first_unreported_ = now;
        }
    }
    slot.pending = event;
    // A slot already waiting keeps its place in the queue, with the newer event in it. A running
    // slot is queued later by ended(). Queueing an index twice would make start() read a pending
    // event that is gone.
    if (!slot.waiting && !slot.running) {
        slot.waiting = true;
        waiting_.push_back(index);
    }
    start_waiting(now);
}

void CommandQueue::start_waiting(TimePoint now) {
    // A failed spawn leaves running_ as it was, so the loop goes on to the next waiting slot
    // instead of losing a place.
    while (!ending_ && running_ < most_running && !waiting_.empty()) {
        const std::size_t index = waiting_.front();
        waiting_.pop_front();
        Slot& slot = slots_[index];
        slot.waiting = false;
        start(slot, now);
    }
    // With nothing pending, no kept event is left to be superseded, so the count is reported now
    // rather than after the interval.
    if (!any_pending()) {
        report_superseded(now, true);
    }
}

bool CommandQueue::any_pending() const {
    return std::any_of(slots_.begin(), slots_.end(),
                       [](const Slot& slot) { return slot.pending.has_value(); });
}

// Needs a pending event and a slot that is not running; start_waiting is the one caller.
void CommandQueue::start(Slot& slot, TimePoint now) {
    slot.current = std::move(*slot.pending);
    // Moving from the optional's value leaves the optional engaged, so it has to be reset or the
    // event would still count as pending.
    slot.pending.reset();
    const SpawnResult result = spawner_.spawn(slot.current);
    // A command that cannot start is counted as failed and not tried again; the slot stays free
    // for its next event.
    if (!result.child) {
        ++failed_;
        report(slot.current, std::string("could not start: ") + std::strerror(result.error));
        return;
    }
    slot.running = true;
    slot.child = *result.child;
    slot.started = now;
    // The slot is reused, so marks left by its previous command would make advance() skip or
    // hasten the signals for this one.
    slot.terminated.reset();
    slot.killed = false;
    slot.timed_out = false;
    ++running_;
}

void CommandQueue::ended(ChildId child, ChildEnd how, TimePoint now) {
    for (std::size_t index = 0; index < slot_count; ++index) {
        Slot& slot = slots_[index];
        if (!slot.running || slot.child != child) {
            continue;
        }
        slot.running = false;
        --running_;
        // Our own signals are looked at before the exit status, so a command that exits 0 after
        // SIGTERM still counts as failed. A timed-out command also has terminated set, so
        // timed_out must come first.
        if (slot.timed_out) {
            ++failed_;
            report(slot.current, "killed after " + std::to_string(timeout_.count()) + " s");
        } else if (slot.terminated) {
            ++failed_;
            report(slot.current, "stopped at the end of the run");
        } else if (how.signalled) {
            ++failed_;
            report(slot.current, "ended by signal " + std::to_string(how.code));
        } else if (how.code != 0) {
            ++failed_;
            report(slot.current, "exited with status " + std::to_string(how.code));
        } else {
            ++succeeded_;
        }
        // The event kept while the command ran joins at the back, behind thermocouples already
        // waiting for a place.
        if (slot.pending && !slot.waiting) {
            slot.waiting = true;
            waiting_.push_back(index);
        }
        break;
    }
    start_waiting(now);
}

void CommandQueue::advance(TimePoint now) {
    // This pass leaves timed_out unset, which is how ended() tells a stop at the end of the run
    // from a timeout.
    if (ending_ && now >= end_deadline_) {
        for (Slot& slot : slots_) {
            if (slot.running && !slot.terminated) {
                spawner_.signal_group(slot.child, GroupSignal::terminate);
                slot.terminated = now;
            }
        }
    }
    for (Slot& slot : slots_) {
        if (!slot.running) {
            continue;
        }
        if (!slot.terminated && now - slot.started >= timeout_) {
            spawner_.signal_group(slot.child, GroupSignal::terminate);
            slot.terminated = now;
            slot.timed_out = true;
        }
        // A timed-out command keeps its 5 s before SIGKILL even while the run is ending; one
        // stopped by the end gets 1 s. Both signals cannot go out in one call, since terminated
        // was then set to this same now.
        const auto kill_after = ending_ && !slot.timed_out
                                    ? std::chrono::seconds(end_kill_after_terminate)
                                    : std::chrono::seconds(kill_after_terminate);
        if (slot.terminated && !slot.killed && now - *slot.terminated >= kill_after) {
            spawner_.signal_group(slot.child, GroupSignal::kill);
            slot.killed = true;
        }
    }
    start_waiting(now);
    report_superseded(now, false);
}

// Mirrors the conditions in advance(): a change to one needs the same change in the other, or a
// caller sleeping until this time would wake too late or for nothing. A killed command adds no
// deadline, as only ended() can follow.
std::optional<CommandQueue::TimePoint> CommandQueue::next_deadline() const {
    std::optional<TimePoint> next;
    auto take = [&next](TimePoint time) {
        if (!next || time < *next) {
            next = time;
        }
    };
    for (const Slot& slot : slots_) {
        if (!slot.running) {
            continue;
        }
        if (!slot.terminated) {
            take(slot.started + timeout_);
            if (ending_) {
                take(end_deadline_);
            }
        } else if (!slot.killed) {
            take(*slot.terminated +
                 (ending_ && !slot.timed_out ? end_kill_after_terminate : kill_after_terminate));
        }
    }
    if (first_unreported_) {
        take(*first_unreported_ + superseded_report_interval);
    }
    return next;
}

void CommandQueue::start_ending(TimePoint now) {
    // A second call must not push end_deadline_ further out.
    if (ending_) {
        return;
    }
    report_superseded(now, true);
    ending_ = true;
    end_deadline_ = now + end_grace;
    std::uint64_t not_run = 0;
    for (Slot& slot : slots_) {
        if (slot.pending) {
            ++not_run;
            slot.pending.reset();
        }
        // Cleared together with waiting_, which the flag mirrors. Running commands are left for
        // advance() to stop.
        slot.waiting = false;
    }
    waiting_.clear();
    if (not_run > 0) {
        reports_.push_back("alarm command: " + std::to_string(not_run) +
                           (not_run == 1 ? " event" : " events") +
                           " not run at the end of the run");
    }
}

bool CommandQueue::idle() const {
    // A pending event is either in waiting_ or behind its own slot's running command, so these two
    // checks cover both.
    return running_ == 0 && (ending_ || waiting_.empty());
}

std::vector<std::string> CommandQueue::take_reports() {
    std::vector<std::string> taken;
    taken.swap(reports_);
    return taken;
}

void CommandQueue::report(const AlarmEvent& event, const std::string& what) {
    std::string line = "alarm command";
    if (event.event == EventKind::test) {
        line += " (test) ";
    } else {
        line += " for TC " + thermocouple_text(event) + " (" +
                std::string(event_name(event.event)) + ") ";
    }
    reports_.push_back(line + what);
}

// first_unreported_ is set whenever the count is above zero, and both are cleared together, so it
// can be read once the count is known not to be 0.
void CommandQueue::report_superseded(TimePoint now, bool force) {
    if (superseded_unreported_ == 0) {
        return;
    }
    if (!force && now - *first_unreported_ < superseded_report_interval) {
        return;
    }
    reports_.push_back("alarm command: " + std::to_string(superseded_unreported_) +
                       (superseded_unreported_ == 1 ? " event" : " events") + " superseded");
    superseded_unreported_ = 0;
    first_unreported_.reset();
}

}  // namespace alarm_command
