// The key source of a run without keys: none ever waits, and a line or a key asked for ends at
// once, as at the end of redirected input.
#pragma once

#include "keys/key_source.h"

namespace keys {

class NoKeySource final : public KeySource {
  public:
    std::optional<KeyText> poll() override { return KeyText{}; }
    LineFeedEnd feed_line(LineEntry&) override { return LineFeedEnd::input_ended; }
    void discard_typed_ahead() override {}
    void wait_for_key() override {}
};

}  // namespace keys
