// The record of each pass handed to the record writer and standard output, stamped with the real
// time of its end.
#pragma once

#include <cstdint>

#include "record/record_writer.h"
#include "tcmon/pass_lines.h"
#include "tcmon/scan_pass.h"

namespace tcmon {

// Milliseconds since 1970 UTC, now.
std::int64_t unix_time_now_ms();

class WriterRecordSink final : public PassRecordSink {
  public:
    using UnixTimeMs = std::int64_t (*)();

    // writer (the log and metrics) and lines (standard output), each when the run has it,
    // outlive the sink; now_ms is the real time of day, a fixed one in tests.
    explicit WriterRecordSink(record::RecordWriter* writer, PassLines* lines = nullptr,
                              UnixTimeMs now_ms = unix_time_now_ms)
        : writer_(writer), lines_(lines), now_ms_(now_ms) {}

    void take_pass(record::PassRecord& pass) override;
    record::RecordStatus status() const override {
        return writer_ != nullptr ? writer_->status() : record::RecordStatus{};
    }

  private:
    record::RecordWriter* writer_;
    PassLines* lines_;
    UnixTimeMs now_ms_;
    std::uint64_t passes_ = 0;
};

}  // namespace tcmon
