// The writer thread that saves the log and the metrics file, fed by the measuring loop through
// a bounded queue so that the loop never waits for the disk.
#include "record/record_writer.h"

#include <pthread.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "record/csv_record.h"
#include "record/local_time.h"
#include "record/log_rotation.h"
#include "record/metrics_text.h"

namespace record {

using Clock = core::MonotonicClock;
using Ticks = Clock::Duration::rep;

// Labels that own their texts, so that the writer thread never reads texts the measuring loop
// has replaced. Not copied or moved once made: labels points into the strings beside it.
struct OwnedLabels {
    explicit OwnedLabels(const RecordLabels& from) : labels(from) {
        monitor = from.monitor;
        conversion = from.conversion;
        version = from.version;
        labels.monitor = monitor;
        labels.conversion = conversion;
        labels.version = version;
        for (std::size_t module = 0; module < names.size(); ++module) {
            for (std::size_t tc = 0; tc < names[module].size(); ++tc) {
                names[module][tc] = from.names[module][tc];
                labels.names[module][tc] = names[module][tc];
            }
        }
    }
    OwnedLabels(const OwnedLabels&) = delete;
    OwnedLabels& operator=(const OwnedLabels&) = delete;

    RecordLabels labels;
    std::string monitor;
    std::string conversion;
    std::string version;
    std::array<std::array<std::string, thermocouples_per_module>, largest_module_count> names;
};

// A set-up taken during the run, for the passes from from_pass on.
struct SetupChange {
    std::uint64_t from_pass = 0;
    std::shared_ptr<const OwnedLabels> labels;
    std::string history_entry;
};

// Shared between the writer and its thread, so that a thread stuck in a hung write past the
// drain time can be left behind without its state going away under it.
//
// Invariants (under mutex): the queue holds `queued` rows from `head` on, in the order they
// came; a row leaves the queue only once it is in the log and synced; `latest` holds the newest
// pass, and metrics_pending says the metrics file does not show it yet. Before each row the
// writer looks whether the log was rotated, and follows it to the file at its path.
struct WriterState {
    WriterState(files::FileSystem& file_system, core::MonotonicClock& monotonic_clock,
                std::optional<LogFile> log_file, std::optional<MetricsFile> metrics_file,
                const RecordLabels& record_labels, const WriterSettings& writer_settings,
                std::optional<SetupHistoryFile> history_file)
        : files(file_system),
          clock(monotonic_clock),
          log(log_file),
          history(std::move(history_file)),
          metrics(std::move(metrics_file)),
          labels(std::make_shared<const OwnedLabels>(record_labels)),
          settings(writer_settings),
          queue(log ? writer_settings.queue_rows : 0) {}

    files::FileSystem& files;
    core::MonotonicClock& clock;
    std::optional<LogFile> log;
    std::optional<SetupHistoryFile> history;  // the writer thread's alone once started
    const std::optional<MetricsFile> metrics;
    std::shared_ptr<const OwnedLabels> labels;  // the start's
    const WriterSettings settings;

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<PassRecord> queue;
    std::size_t head = 0;
    std::size_t queued = 0;
    PassRecord latest{};
    bool metrics_pending = false;
    bool reopen_pending = false;
    // Under mutex: the set-ups taken during the run, in order; the history has the entries of
    // changes[0 .. history_changes) already, or had no use for them.
    std::vector<SetupChange> changes;
    std::size_t history_changes = 0;
    std::uint64_t passes_submitted = 0;
    bool stopping = false;
    Clock::TimePoint drain_deadline{};
    bool finished = false;
    std::condition_variable finished_signal;

    // Read by the measuring loop without the mutex.
    std::atomic<bool> log_behind{false};
    std::atomic<int> log_error{0};
    std::atomic<int> metrics_error{0};
    std::atomic<int> log_reopen_error{0};
    std::atomic<std::uint64_t> rows_dropped{0};  // lost to a full queue
    // Since when the oldest unfinished work of each file has waited (Clock ticks; 0: none).
    std::atomic<Ticks> log_waiting_since{0};
    std::atomic<Ticks> metrics_waiting_since{0};
    bool metrics_writing = false;  // under mutex: a metrics file is being written

    // The writer thread's own buffers.
    CsvRow row;
    MetricsText metrics_text;
    MetricsScratch metrics_scratch;
};

namespace {

// Appends the set-up history's entry, if one waits, stamped with the time of the row it comes
// before; an entry written is not written again.
int write_history_entry(WriterState& state, const PassRecord& pass) {
    if (!state.history || state.history->entry.empty()) {
        return 0;
    }
    text::FixedText<48> time;
    append_iso8601(time, local_time_of(pass.end_unix_ms));
    std::string text;
    format_history_entry(*state.history, time.view(), text);
    if (const int error = append_whole(state.files, state.history->file, text); error != 0) {
        return error;
    }
    state.history->entry.clear();
    return 0;
}

// Writes the set-up history's entry if one waits, what lead asks for and then the row, each
// whole.
int write_row(WriterState& state, const PassRecord& pass) {
    if (const int error = write_history_entry(state, pass); error != 0) {
        return error;
    }
    LogFile& log = *state.log;
    if (log.lead != LogLead::nothing) {
        state.row.clear();
        if (log.lead == LogLead::header) {
            state.row.append(csv_header(log.module_count));
        }
        state.row.append('\n');
        if (const int error = append_whole(state.files, log, state.row.view()); error != 0) {
            return error;
        }
        log.lead = LogLead::nothing;
    }
    format_csv_row(pass, state.row);
    return append_whole(state.files, log, state.row.view());
}

Ticks ticks_now(Clock& clock) {
    const Ticks now = clock.now().time_since_epoch().count();
    return now == 0 ? 1 : now;  // 0 means nothing waits
}

std::chrono::milliseconds stalled_for(Clock& clock, const std::atomic<Ticks>& since,
                                      std::chrono::milliseconds stall_time) {
    const Ticks start = since.load(std::memory_order_relaxed);
    if (start == 0) {
        return std::chrono::milliseconds(0);
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        clock.now() - Clock::TimePoint(Clock::Duration(start)));
    return waited >= stall_time ? waited : std::chrono::milliseconds(0);
}

bool past_deadline(WriterState& state) {
    return state.stopping && state.clock.now() >= state.drain_deadline;
}

// Under mutex: the labels of the metrics, the set-up taken last: the info series say what is
// in force now, so the file is written again as soon as a set-up is taken.
std::shared_ptr<const OwnedLabels> newest_labels(const WriterState& state) {
    return state.changes.empty() ? state.labels : state.changes.back().labels;
}

// Under mutex: hands the history the entries of the set-ups taken up to pass, the last one
// whole (an entry of a set-up that never governed a row would say nothing about the log).
void take_history_changes(WriterState& state, const PassRecord& pass) {
    std::string entry;
    bool any = false;
    while (state.history_changes < state.changes.size() &&
           state.changes[state.history_changes].from_pass <= pass.passes_total) {
        const SetupChange& change = state.changes[state.history_changes++];
        if (!change.history_entry.empty()) {
            entry = change.history_entry;
            any = true;
        }
    }
    if (any && state.history) {
        if (state.history->entry.empty()) {
            state.history->lead = "\n";
        }
        state.history->entry = std::move(entry);
    }
}

void run_writer(WriterState& state) {
    std::unique_lock lock(state.mutex);
    PassRecord row_pass{};
    PassRecord metrics_pass{};
    std::shared_ptr<const OwnedLabels> metrics_labels;
    for (;;) {
        const bool have_row = state.queued > 0;
        const bool have_metrics = state.metrics_pending;
        const bool reopen = state.reopen_pending && state.log;
        state.reopen_pending = false;
        if ((!have_row && !have_metrics && state.stopping) || past_deadline(state)) {
            break;
        }
        if (!have_row && !have_metrics && !reopen) {
            state.wake.wait(lock);
            continue;
        }
        if (have_row) {
            row_pass = state.queue[state.head];
            take_history_changes(state, row_pass);
        }
        if (have_metrics) {
            metrics_pass = state.latest;
            metrics_labels = newest_labels(state);
            state.metrics_pending = false;
            state.metrics_writing = true;
        }
        lock.unlock();

        // The disk is touched with the mutex free, so submit() never waits for it.
        int row_error = 0;
        int metrics_error = 0;
        if (have_row || reopen) {
            state.log_reopen_error.store(
                follow_rotation(state.files, *state.log, have_row ? row_pass.end_unix_ms : 0),
                std::memory_order_relaxed);
        }
        if (have_row) {
            row_error = write_row(state, row_pass);
        }
        if (have_metrics) {
            format_metrics(metrics_pass, metrics_labels->labels, state.metrics_text);
            metrics_error = replace_metrics_file(state.files, *state.metrics,
                                                 state.metrics_text.view(), state.metrics_scratch);
        }

        lock.lock();
        if (have_row) {
            state.log_error.store(row_error, std::memory_order_relaxed);
            if (row_error == 0) {
                state.head = (state.head + 1) % state.queue.size();
                --state.queued;
                // The next row's wait counts from this finish.
                state.log_waiting_since.store(state.queued == 0 ? 0 : ticks_now(state.clock),
                                              std::memory_order_relaxed);
                if (state.queued == 0) {
                    state.log_behind.store(false, std::memory_order_relaxed);
                }
            }
        }
        if (have_metrics) {
            state.metrics_writing = false;
            state.metrics_error.store(metrics_error, std::memory_order_relaxed);
            if (metrics_error != 0) {
                state.metrics_pending = true;  // latest is this pass or a newer one
            } else {
                state.metrics_waiting_since.store(
                    state.metrics_pending ? ticks_now(state.clock) : 0, std::memory_order_relaxed);
            }
        }
        if (row_error != 0 || metrics_error != 0) {
            // Try again later; the end may cut the wait short but not lengthen it.
            const Clock::TimePoint retry_at = state.clock.now() + state.settings.retry_interval;
            while (!past_deadline(state) && state.clock.now() < retry_at) {
                state.clock.wait_until(
                    state.wake, lock,
                    state.stopping ? std::min(retry_at, state.drain_deadline) : retry_at);
            }
        }
    }
    state.finished = true;
    state.finished_signal.notify_all();
}

}  // namespace

RecordWriter::RecordWriter(files::FileSystem& files, core::MonotonicClock& clock,
                           std::optional<LogFile> log, std::optional<MetricsFile> metrics,
                           const RecordLabels& labels, const WriterSettings& settings,
                           std::optional<SetupHistoryFile> history)
    : state_(std::make_shared<WriterState>(files, clock, log, std::move(metrics), labels, settings,
                                           std::move(history))) {
    // The thread takes no signal: the end and the terminal's handlers must run on the thread
    // that measures, never between two writes of the record. It inherits this mask.
    sigset_t every_signal;
    sigset_t previous;
    sigfillset(&every_signal);
    pthread_sigmask(SIG_BLOCK, &every_signal, &previous);
    thread_ = std::thread([state = state_] { run_writer(*state); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

RecordWriter::~RecordWriter() {
    stop();
}

bool RecordWriter::submit(const PassRecord& pass) {
    bool kept = true;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) {
            return false;
        }
        state_->passes_submitted = pass.passes_total;
        if (state_->log) {
            if (state_->queued == state_->queue.size()) {
                state_->rows_dropped.fetch_add(1, std::memory_order_relaxed);
                state_->log_behind.store(true, std::memory_order_relaxed);
                kept = false;
            } else {
                state_->queue[(state_->head + state_->queued) % state_->queue.size()] = pass;
                if (state_->queued == 0) {
                    state_->log_waiting_since.store(ticks_now(state_->clock),
                                                    std::memory_order_relaxed);
                }
                ++state_->queued;
                if (state_->queued > state_->settings.behind_rows) {
                    state_->log_behind.store(true, std::memory_order_relaxed);
                }
            }
        }
        if (state_->metrics) {
            state_->latest = pass;
            if (!state_->metrics_pending && !state_->metrics_writing) {
                state_->metrics_waiting_since.store(ticks_now(state_->clock),
                                                    std::memory_order_relaxed);
            }
            state_->metrics_pending = true;
        }
    }
    state_->wake.notify_one();
    return kept;
}

RecordStatus RecordWriter::status() const {
    RecordStatus status;
    status.log_behind = state_->log_behind.load(std::memory_order_relaxed);
    status.log_error = state_->log_error.load(std::memory_order_relaxed);
    status.metrics_error = state_->metrics_error.load(std::memory_order_relaxed);
    status.log_reopen_error = state_->log_reopen_error.load(std::memory_order_relaxed);
    status.rows_lost = state_->rows_dropped.load(std::memory_order_relaxed);
    status.log_stalled =
        stalled_for(state_->clock, state_->log_waiting_since, state_->settings.stall_time);
    status.metrics_stalled =
        stalled_for(state_->clock, state_->metrics_waiting_since, state_->settings.stall_time);
    return status;
}

void RecordWriter::change_setup(const RecordLabels& labels, std::string history_entry) {
    auto owned = std::make_shared<const OwnedLabels>(labels);
    {
        std::lock_guard lock(state_->mutex);
        state_->changes.push_back(
            {state_->passes_submitted + 1, std::move(owned), std::move(history_entry)});
        // The metrics file says the new settings at once, with the last pass's readings.
        if (state_->metrics && state_->passes_submitted > 0 && !state_->stopping) {
            if (!state_->metrics_pending && !state_->metrics_writing) {
                state_->metrics_waiting_since.store(ticks_now(state_->clock),
                                                    std::memory_order_relaxed);
            }
            state_->metrics_pending = true;
        }
    }
    state_->wake.notify_one();
}

void RecordWriter::reopen_log() {
    {
        std::lock_guard lock(state_->mutex);
        state_->reopen_pending = true;
    }
    state_->wake.notify_one();
}

WriterEnd RecordWriter::stop() {
    if (end_) {
        return *end_;
    }
    std::unique_lock lock(state_->mutex);
    state_->stopping = true;
    state_->drain_deadline = state_->clock.now() + state_->settings.drain_time;
    state_->wake.notify_all();
    // The thread may be inside a write that hangs: wait for it no longer than the drain time
    // (and a moment for it to notice), then leave it behind with its own share of the state.
    const Clock::TimePoint give_up_at = state_->drain_deadline + std::chrono::milliseconds(100);
    while (!state_->finished && state_->clock.now() < give_up_at) {
        state_->clock.wait_until(state_->finished_signal, lock, give_up_at);
    }
    const bool finished = state_->finished;
    WriterEnd end;
    end.rows_at_the_end = state_->queued;
    end.rows_lost = state_->rows_dropped.load(std::memory_order_relaxed) + state_->queued;
    end.metrics_behind = state_->metrics_pending || state_->metrics_writing;
    end.metrics_error = state_->metrics_error.load(std::memory_order_relaxed);
    lock.unlock();
    if (finished) {
        thread_.join();
    } else {
        thread_.detach();
    }
    if (state_->log) {
        // Closed only when no write can be under way on it any more.
        if (finished) {
            state_->files.close(state_->log->fd);
        }
    }
    end_ = end;
    return end;
}

}  // namespace record
