// The bytes of standard output when it is redirected, and how long output waits.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "core/monotonic_clock.h"

namespace screen {

// The longest redirected output is held back before it is written, so that a reader of the
// file or the pipe sees each pass as it is made.
inline constexpr std::chrono::milliseconds max_output_hold_ms{100};

// Standard output when it is redirected. Whether it is is found once at start, where the
// output sink is chosen.
class StandardOutput {
  public:
    virtual ~StandardOutput() = default;
    // Bytes to redirected standard output. They may be held back a while, but a write that
    // finds bytes held max_output_hold_ms or longer writes everything out.
    virtual void write_output(std::string_view bytes) = 0;
    // Writes out what is held once it has been held max_output_hold_ms: for the pauses between
    // writes, so that output does not wait for the next one.
    virtual void flush_output_if_due() = 0;
    // When flush_output_if_due will write out what is held now; nullopt when nothing is.
    virtual std::optional<core::MonotonicClock::TimePoint> held_output_due() const = 0;
    virtual void flush_output() = 0;
};

}  // namespace screen
