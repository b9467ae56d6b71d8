// The keyboard fake for unit tests.
#include "keys/testing/scripted_keyboard.h"

namespace keys::testing {

Keystroke ScriptedKeyboard::take_key() {
    // Runs before the empty check, so the hook may still type the key this call returns.
    if (on_take_) {
        on_take_();
    }
    if (queue_.empty()) {
        throw KeyboardExhausted{};
    }
    Keystroke key = queue_.front();
    queue_.pop_front();
    return key;
}

void ScriptedKeyboard::discard_waiting() {
    // Counted before the follow-up keys are queued, so those are not taken for dropped ones;
    // answer_ stays set for later discards.
    discarded_ += queue_.size();
    discards_.push_back(queue_.size());
    queue_.clear();
    queue_.insert(queue_.end(), after_discard_.begin(), after_discard_.end());
    after_discard_.clear();
    if (answer_) {
        queue_.push_back(*answer_);
    }
}

}  // namespace keys::testing
