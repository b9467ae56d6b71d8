// Keys from the terminal's keyboard queue.
#pragma once

#include "keys/key_source.h"
#include "keys/keyboard_queue.h"
#include "screen/view_hooks.h"

namespace keys {

class KeyboardKeySource final : public KeySource {
  public:
    KeyboardKeySource(KeyboardQueue& keyboard, screen::ViewHooks& view)
        : keyboard_(keyboard), view_(view) {}

    // Never nullopt: the keyboard does not end.
    std::optional<KeyText> poll() override;
    // Keys typed ahead are taken without a wait; before each wait the screen is drawn.
    LineFeedEnd feed_line(LineEntry& entry) override;
    void discard_typed_ahead() override { keyboard_.discard_waiting(); }
    void wait_for_key() override { keyboard_.take_key(); }

  private:
    KeyboardQueue& keyboard_;
    screen::ViewHooks& view_;
};

}  // namespace keys
