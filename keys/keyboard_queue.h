// The keyboard queue: the keystrokes typed at the terminal, in order.
#pragma once

#include "keys/keystroke.h"

namespace keys {

// The keyboard queue: keystrokes in the order typed.
class KeyboardQueue {
  public:
    virtual ~KeyboardQueue() = default;
    // Whether a keystroke waits. Never blocks (a lone Esc may hold it for the short escape
    // timeout, to tell Esc from the start of a key sequence).
    virtual bool key_waiting() = 0;
    // Takes the next keystroke, waiting for one if none waits.
    virtual Keystroke take_key() = 0;
    // Drops every keystroke that waits.
    virtual void discard_waiting() = 0;
};

}  // namespace keys
