// The record of each pass handed to the record writer and standard output.
#pragma once

#include <cstdint>

#include "record/record_writer.h"
#include "tcmon/pass_lines.h"
#include "tcmon/scan_pass.h"

namespace tcmon {

class WriterRecordSink final : public PassRecordSink {
  public:
    // writer (the log and metrics) and lines (standard output), each when the run has it,
    // outlive the sink.
    explicit WriterRecordSink(record::RecordWriter* writer, PassLines* lines = nullptr)
        : writer_(writer), lines_(lines) {}

    void take_pass(record::PassRecord& pass) override;
    record::RecordStatus status() const override {
        return writer_ != nullptr ? writer_->status() : record::RecordStatus{};
    }

  private:
    record::RecordWriter* writer_;
    PassLines* lines_;
    std::uint64_t passes_ = 0;
};

}  // namespace tcmon
