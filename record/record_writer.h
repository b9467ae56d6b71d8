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
    bool log_behind = false;      // the queue was full and rows were lost since it last emptied
    int log_error = 0;            // errno of the last failed log write, 0 once a write succeeds
    int metrics_error = 0;        // likewise for the metrics file
    // Why the log could not be opened again at its path after a rotation (errno, or
    // reopen_refused of record/log_rotation.h); 0 once the log is the file at its path.
    int log_reopen_error = 0;
    std::uint64_t rows_lost = 0;  // rows that never reached the log, over the whole run

    bool ok() const {
        return !log_behind && log_error == 0 && metrics_error == 0 && log_reopen_error == 0;
    }
    bool operator==(const RecordStatus&) const = default;
};

struct WriterSettings {
    // An hour of passes of about 1.9 s each.
    std::size_t queue_rows = 2048;
    // How long the writer waits before it tries a failed write again.
    std::chrono::milliseconds retry_interval{1000};
    // How long the end may wait for the queue to drain.
    std::chrono::milliseconds drain_time{2000};
};

struct WriterState;

class RecordWriter {
  public:
    // Takes the log and the metrics file as opened and checked at start (either may be
    // absent) and starts the writer thread. files must outlive the writer thread.
    RecordWriter(FileSystem& files, std::optional<LogFile> log, std::optional<MetricsFile> metrics,
                 const RecordLabels& labels, const WriterSettings& settings = {});
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;
    ~RecordWriter();  // stops as stop() does

    // Hands one pass to the writer: a row for the log and the newest readings for the metrics
    // file. Never waits for the disk: a full queue loses the row and says so in the status.
    // Gives false when the row was lost.
    bool submit(const PassRecord& pass);

    // Reads a few atomics; cheap enough for every pass.
    RecordStatus status() const;

    // Has the writer open the log at its path again now, without waiting for a row (a rotation
    // the path's look before each row would not see). Nothing happens without a log.
    void reopen_log();

    // Lets the writer drain the queue for at most the drain time, then gives up. Gives the
    // number of rows that never reached the log over the whole run. Further calls give the
    // same number.
    std::uint64_t stop();

  private:
    std::shared_ptr<WriterState> state_;
    std::thread thread_;
    std::optional<std::uint64_t> rows_lost_at_stop_;
};

}  // namespace record
