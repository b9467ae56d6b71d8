// Standard input and output on file descriptors 0 and 1.
#include "console/terminal/posix_streams.h"

#include <unistd.h>

#include <cerrno>

namespace console::terminal {

PosixStreams::PosixStreams()
    : input_is_terminal_(::isatty(STDIN_FILENO) == 1),
      output_is_terminal_(::isatty(STDOUT_FILENO) == 1) {
    // Room for a full block is taken up front, so collecting small writes seldom reallocates.
    output_.reserve(chunk_bytes);
}

std::optional<std::uint8_t> PosixStreams::read_input_byte() {
    while (input_position_ == input_length_) {
        // Once the end is seen, read is not called again: a terminal could deliver more after its
        // end-of-file key, but the end stays final.
        if (input_ended_) {
            return std::nullopt;
        }
        ssize_t count = ::read(STDIN_FILENO, input_.data(), input_.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            input_ended_ = true;  // an error counts as the end: nothing more will come
            return std::nullopt;
        }
        input_position_ = 0;
        input_length_ = static_cast<std::size_t>(count);
    }
    return static_cast<std::uint8_t>(input_[input_position_++]);
}

void PosixStreams::write_output(std::string_view bytes) {
    output_.append(bytes);
    // The whole collection goes out, not just one block: 4000 bytes waiting plus 200 more writes
    // all 4200.
    if (output_.size() >= chunk_bytes) {
        flush_output();
    }
}

void PosixStreams::flush_output() {
    std::size_t done = 0;
    while (done < output_.size()) {
        // write may take only part: if it accepts 4096 of 4200 bytes, the next turn offers the
        // remaining 104.
        ssize_t written = ::write(STDOUT_FILENO, output_.data() + done, output_.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            break;  // output closed: what is left cannot be delivered
        }
        done += static_cast<std::size_t>(written);
    }
    // Emptied after a failed write too, so the same bytes are not offered again by the next flush.
    output_.clear();
}

}  // namespace console::terminal
