// The writer thread that saves the log and the metrics file, fed by the measuring loop through
// a bounded queue so that the loop never waits for the disk.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

#include "record/file_system.h"
#include "record/pass_record.h"
#include "record/record_files.h"

namespace record {

// How the record stands, as the measuring loop may show it. Plain data.
struct RecordStatus {
    // More than a few rows wait (or the queue was full and rows were lost) since it last emptied.
    bool log_behind = false;
    int log_error = 0;      // errno of the last failed log write, 0 once a write succeeds
    int metrics_error = 0;  // likewise for the metrics file
    // Why the log could not be opened again at its path after a rotation (errno, or
    // reopen_refused of record/log_rotation.h); 0 once the log is the file at its path.
    int log_reopen_error = 0;
    std::uint64_t rows_lost = 0;  // rows that never reached the log, over the whole run
    // How long the oldest row not yet in the log has waited for the writer (since it was
    // handed over, or since the writer last finished a row, whichever is later), once that is
    // the stall time or more; otherwise 0. Likewise for the newest readings not yet in the
    // metrics file. A writer blocked in a write (a FIFO, a hung network file system) shows here.
    std::chrono::milliseconds log_stalled{0};
    std::chrono::milliseconds metrics_stalled{0};

    bool ok() const {
        return !log_behind && log_error == 0 && metrics_error == 0 && log_reopen_error == 0 &&
               log_stalled.count() == 0 && metrics_stalled.count() == 0;
    }
    bool operator==(const RecordStatus&) const = default;
};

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
    // absent) and starts the writer thread. files must outlive the writer thread. The set-up
    // history, when there is one with an entry to add, gets it before the log's first row is
    // written, with that row's time; the row waits until the entry is written.
    RecordWriter(FileSystem& files, std::optional<LogFile> log, std::optional<MetricsFile> metrics,
                 const RecordLabels& labels, const WriterSettings& settings = {},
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
