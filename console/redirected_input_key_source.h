// Keys from redirected standard input: each byte is a key, until the input ends.
#pragma once

#include "console/key_source.h"
#include "console/platform.h"

namespace console {

class RedirectedInputKeySource final : public KeySource {
  public:
    RedirectedInputKeySource(StandardStreams& streams, ViewHooks& view)
        : streams_(streams), view_(view) {}

    // One byte as a one-byte key text, waiting for it; nullopt once input has ended.
    std::optional<KeyText> poll() override;
    LineFeedEnd feed_line(LineEntry& entry) override;
    // Nothing is typed ahead of a pipe or a file, and with keys from one there is no final wait.
    void discard_typed_ahead() override {}
    void wait_for_key() override {}

  private:
    StandardStreams& streams_;
    ViewHooks& view_;
};

}  // namespace console
