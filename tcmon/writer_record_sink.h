// The record of each pass handed to the record writer, stamped with the real time of its end.
#pragma once

#include <cstdint>

#include "record/record_writer.h"
#include "tcmon/scan_pass.h"

namespace tcmon {

// Milliseconds since 1970 UTC, now.
std::int64_t unix_time_now_ms();

class WriterRecordSink final : public PassRecordSink {
  public:
    using UnixTimeMs = std::int64_t (*)();

    // writer outlives the sink; now_ms is the real time of day, a fixed one in tests.
    explicit WriterRecordSink(record::RecordWriter& writer, UnixTimeMs now_ms = unix_time_now_ms)
        : writer_(writer), now_ms_(now_ms) {}

    void take_pass(record::PassRecord& pass) override;
    record::RecordStatus status() const override { return writer_.status(); }

  private:
    record::RecordWriter& writer_;
    UnixTimeMs now_ms_;
    std::uint64_t passes_ = 0;
};

}  // namespace tcmon
