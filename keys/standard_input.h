// The bytes of standard input when it is redirected: the keys of a run without a terminal.
#pragma once

#include <cstdint>
#include <optional>

namespace keys {

// Standard input when it is redirected. Whether it is is found once at start, where the key
// source is chosen.
class StandardInput {
  public:
    virtual ~StandardInput() = default;
    // One byte of redirected standard input, waiting for it; nullopt once input is exhausted.
    virtual std::optional<std::uint8_t> read_input_byte() = 0;
};

}  // namespace keys
