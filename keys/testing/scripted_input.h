// Redirected standard input for unit tests: bytes a test feeds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "keys/standard_input.h"

namespace keys::testing {

class ScriptedInput : public StandardInput {
  public:
    std::optional<std::uint8_t> read_input_byte() override {
        if (input_.empty()) {
            return std::nullopt;
        }
        auto byte = static_cast<std::uint8_t>(input_.front());
        input_.erase(0, 1);
        return byte;
    }
    void feed_input(std::string_view bytes) { input_.append(bytes); }

  private:
    std::string input_;
};

}  // namespace keys::testing
