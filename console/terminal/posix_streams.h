// Standard input and output on file descriptors 0 and 1: whether each is a terminal (found
// once at start, for the terminal platform's choice), buffered byte input, and buffered output.
#pragma once

#include <array>
#include <string>

#include "console/platform.h"

namespace console::terminal {

class PosixStreams final : public StandardStreams {
  public:
    PosixStreams();

    bool input_is_terminal() const { return input_is_terminal_; }
    bool output_is_terminal() const { return output_is_terminal_; }
    // Reads standard input in chunks, waiting for one if needed; nullopt from its end on.
    std::optional<std::uint8_t> read_input_byte() override;
    // Collected and written in blocks; flush_output writes what is collected.
    void write_output(std::string_view bytes) override;
    void flush_output() override;

  private:
    static constexpr std::size_t chunk_bytes = 4096;
    bool input_is_terminal_;
    bool output_is_terminal_;
    std::array<char, chunk_bytes> input_{};
    std::size_t input_position_ = 0;
    std::size_t input_length_ = 0;
    bool input_ended_ = false;
    std::string output_;
};

}  // namespace console::terminal
