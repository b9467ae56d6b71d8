// Standard input and output on file descriptors 0 and 1.
#include "platform/linux/posix_streams.h"

#include <unistd.h>

#include <cerrno>

#include "core/orderly_end.h"

namespace linux_platform {

PosixStreams::PosixStreams(core::MonotonicClock& clock, int input_fd, int output_fd)
    : clock_(clock), input_fd_(input_fd), output_fd_(output_fd) {
    output_.reserve(chunk_bytes);
}

std::optional<std::uint8_t> PosixStreams::read_input_byte() {
    while (input_position_ == input_length_) {
        if (input_ended_) {
            return std::nullopt;
        }
        ssize_t count = ::read(input_fd_, input_.data(), input_.size());
        if (count < 0 && errno == EINTR) {
            core::honour_end_request();  // an ending signal while waiting for input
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

bool PosixStreams::held_too_long() const {
    return !output_.empty() && clock_.now() - held_since_ >= screen::max_output_hold_ms;
}

void PosixStreams::write_output(std::string_view bytes) {
    if (bytes.empty() || output_failed_) {
        return;  // after a failed write the run is ending for it: nothing more can be delivered
    }
    if (output_.empty()) {
        held_since_ = clock_.now();
    }
    output_.append(bytes);
    if (output_.size() >= chunk_bytes || held_too_long()) {
        flush_output();
    }
}

void PosixStreams::flush_output_if_due() {
    if (held_too_long()) {
        flush_output();
    }
}

std::optional<core::MonotonicClock::TimePoint> PosixStreams::held_output_due() const {
    if (output_.empty()) {
        return std::nullopt;
    }
    return held_since_ + screen::max_output_hold_ms;
}

void PosixStreams::flush_output() {
    std::size_t done = 0;
    while (done < output_.size()) {
        ssize_t written = ::write(output_fd_, output_.data() + done, output_.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // Output gone (a full disk, a device error, a reader that left): the run ends at
            // its next safe point, for SIGPIPE quietly by that signal, otherwise with a line.
            output_failed_ = true;
            core::request_end_for_write_failure(written < 0 ? errno : 0);
            break;
        }
        done += static_cast<std::size_t>(written);
    }
    output_.clear();
}

}  // namespace linux_platform
