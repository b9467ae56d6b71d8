// Keys from redirected standard input: each byte is a key, until the input ends.
#pragma once

#include <cstdint>
#include <optional>

#include "keys/key_source.h"
#include "keys/standard_input.h"
#include "screen/view_hooks.h"

namespace keys {

class RedirectedInputKeySource final : public KeySource {
  public:
    RedirectedInputKeySource(StandardInput& streams, screen::ViewHooks& view)
        : streams_(streams), view_(view) {}

    // One byte as a one-byte key text, waiting for it; nullopt once input has ended.
    std::optional<KeyText> poll() override;
    // A line ends at CR, at LF, or at CR LF taken together, so text files of either kind read
    // a line per line; printable characters are typed and every other byte is dropped.
    LineFeedEnd feed_line(LineEntry& entry) override;
    // Nothing is typed ahead of a pipe or a file, and with keys from one there is no final wait.
    void discard_typed_ahead() override {}
    void wait_for_key() override {}

  private:
    // The next byte of input; the LF of a CR LF that ended a line is passed over, whether a
    // line or the key poll reads next.
    std::optional<std::uint8_t> next_byte();

    StandardInput& streams_;
    screen::ViewHooks& view_;
    bool line_ended_at_carriage_return_ = false;
};

}  // namespace keys
