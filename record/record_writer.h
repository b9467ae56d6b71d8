// The writer thread that saves the log and the metrics file, fed by the measuring loop through
// a bounded queue so that the loop never waits for the disk.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/monotonic_clock.h"
#include "files/file_system.h"
#include "record/pass_record.h"
#include "record/record_files.h"
#include "record/record_status.h"

namespace record {

// What the end left unwritten. Plain data.
struct WriterEnd {
    std::uint64_t rows_lost = 0;        // rows that never reached the log, over the whole run
    std::uint64_t rows_at_the_end = 0;  // of those, the rows still waiting when the end came
    bool metrics_behind = false;        // the metrics file does not show the last pass
    int metrics_error = 0;              // errno of the last failed metrics write, 0 if none

    bool ok() const { return rows_lost == 0 && !metrics_behind; }
};

struct WriterSettings {
    // An hour of passes of about 1.9 s each.
    std::size_t queue_rows = 2048;
    // How long the writer waits before it tries a failed write again.
    std::chrono::milliseconds retry_interval{1000};
    // How long the end may wait for the queue to drain.
    std::chrono::milliseconds drain_time{2000};
    // More rows waiting than this is falling behind: a healthy disk takes each row at once.
    std::size_t behind_rows = 3;
    // A row or a metrics file not finished this long after it was handed over is a stall.
    std::chrono::milliseconds stall_time{10000};
};

struct WriterState;

class RecordWriter {
  public:
    // Takes the log and the metrics file as opened and checked at start (either may be
    // absent) and starts the writer thread. The stall times, the retries and the end's drain
    // time are on clock. files and clock must outlive the writer thread. The set-up history,
    // when there is one with an entry to add, gets it before the log's first row is written,
    // with that row's time; the row waits until the entry is written.
    RecordWriter(files::FileSystem& files, core::MonotonicClock& clock, std::optional<LogFile> log,
                 std::optional<MetricsFile> metrics, const RecordLabels& labels,
                 const WriterSettings& settings = {},
                 std::optional<SetupHistoryFile> history = std::nullopt);
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;
    ~RecordWriter();  // stops as stop() does

    // Hands one pass to the writer: a row for the log and the newest readings for the metrics
    // file. Never waits for the disk: a full queue loses the row and says so in the status.
    // Gives false when the row was lost.
    bool submit(const PassRecord& pass);

    // Reads a few atomics; cheap enough for every pass.
    RecordStatus status() const;

    // A set-up taken while the run goes on (a reload): the metrics file is written again at
    // once with labels (copied: their texts need not outlive the call) and the last pass's
    // readings, and keeps them; the first row of the passes submitted from now on is preceded
    // in the set-up history by history_entry (the body of its [[setup]]; empty: none to add,
    // as for a change the history does not keep).
    void change_setup(const RecordLabels& labels, std::string history_entry);

    // Has the writer look at the log's path now, without waiting for the next row, and open
    // the file there when it is another one (a rotation's signal). Nothing happens without a log.
    void reopen_log();

    // Lets the writer drain the queue for at most the drain time, then gives up. Gives what
    // never reached the files over the whole run. Further calls give the same.
    WriterEnd stop();

  private:
    std::shared_ptr<WriterState> state_;
    std::thread thread_;
    std::optional<WriterEnd> end_;
};

}  // namespace record
