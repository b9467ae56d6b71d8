// Standard input and output on file descriptors 0 and 1: buffered byte input, and buffered
// output that is held back no longer than screen::max_output_hold_ms.
#pragma once

#include <unistd.h>

#include <array>
#include <string>

#include "core/monotonic_clock.h"
#include "keys/standard_input.h"
#include "screen/standard_output.h"

namespace linux_platform {

class PosixStreams final : public keys::StandardInput, public screen::StandardOutput {
  public:
    // The age of held output is measured on clock, which outlives the streams. A test passes
    // descriptors of its own.
    explicit PosixStreams(core::MonotonicClock& clock, int input_fd = STDIN_FILENO,
                          int output_fd = STDOUT_FILENO);

    // Reads standard input in chunks, waiting for one if needed; nullopt from its end on.
    std::optional<std::uint8_t> read_input_byte() override;
    // Collected and written in blocks: when a block is full, or when a write or
    // flush_output_if_due finds the first held byte screen::max_output_hold_ms old. A write that
    // fails asks for the end of the run (core/orderly_end.h), and output is dropped from then on.
    void write_output(std::string_view bytes) override;
    void flush_output_if_due() override;
    std::optional<core::MonotonicClock::TimePoint> held_output_due() const override;
    // Writes what is collected.
    void flush_output() override;

  private:
    static constexpr std::size_t chunk_bytes = 4096;
    bool held_too_long() const;

    core::MonotonicClock& clock_;
    int input_fd_;
    int output_fd_;
    std::array<char, chunk_bytes> input_{};
    std::size_t input_position_ = 0;
    std::size_t input_length_ = 0;
    bool input_ended_ = false;
    bool output_failed_ = false;
    std::string output_;
    // When the oldest byte in output_ was written; meaningless while output_ is empty.
    core::MonotonicClock::TimePoint held_since_{};
};

}  // namespace linux_platform
