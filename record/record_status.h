// The record's status on its own, so that the measuring loop and the screen's notice can read
// it without knowing the writer thread.
#pragma once

#include <chrono>
#include <cstdint>

namespace record {

// How the record stands, as the measuring loop may show it. Plain data.
struct RecordStatus {
    // More than a few rows wait (or the queue was full and rows were lost) since it last emptied.
    bool log_behind = false;
    int log_error = 0;      // errno of the last failed log write, 0 once a write succeeds
    int metrics_error = 0;  // likewise for the metrics file
    int history_error = 0;  // likewise for the set-up history's entry
    // Why the log could not be opened again at its path after a rotation (errno, or
    // reopen_refused of record/log_rotation.h); 0 once the log is the file at its path.
    int log_reopen_error = 0;
    // Rows that never reached the log, over the whole run: lost to a full queue, or written to
    // a log that had no name left (rotated away, and no file could be opened at its path).
    std::uint64_t rows_lost = 0;
    // How long the oldest row not yet in the log has waited for the writer (since it was
    // handed over, or since the writer last finished a row, whichever is later), once that is
    // the stall time or more; otherwise 0. Likewise for the newest readings not yet in the
    // metrics file. A writer blocked in a write (a FIFO, a hung network file system) shows here.
    std::chrono::milliseconds log_stalled{0};
    std::chrono::milliseconds metrics_stalled{0};

    bool ok() const {
        return !log_behind && log_error == 0 && metrics_error == 0 && history_error == 0 &&
               log_reopen_error == 0 && log_stalled.count() == 0 && metrics_stalled.count() == 0;
    }
    bool operator==(const RecordStatus&) const = default;
};

}  // namespace record
