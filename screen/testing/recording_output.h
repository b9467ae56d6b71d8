// Redirected standard output for unit tests: records what is written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/monotonic_clock.h"
#include "core/orderly_end.h"
#include "screen/standard_output.h"

namespace screen::testing {

class RecordingOutput : public StandardOutput {
  public:
    void write_output(std::string_view bytes) override { output_.append(bytes); }
    void flush_output_if_due() override {}
    std::optional<core::MonotonicClock::TimePoint> held_output_due() const override {
        return std::nullopt;
    }
    // A flush that fails asks for the end, as the real streams do.
    void flush_output() override {
        if (flush_errno_ != 0) {
            core::request_end_for_write_failure(flush_errno_);
        }
    }
    void fail_flush_with(int error_number) { flush_errno_ = error_number; }
    const std::string& output() const { return output_; }

  private:
    std::string output_;
    int flush_errno_ = 0;
};

}  // namespace screen::testing
