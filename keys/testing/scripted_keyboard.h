// The keyboard fake for unit tests: a script of keystrokes, typed ahead or one per wait.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "keys/keyboard_queue.h"

namespace keys::testing {

// The one keyboard fake: a script of keystrokes, typed ahead or each given only when the code
// waits for it, and keys the user presses after waiting keys are discarded.
class ScriptedKeyboard final : public KeyboardQueue {
  public:
    enum class Arrival {
        typed_ahead,   // every scripted key waits from the start
        one_per_wait,  // none ever waits: each comes only to a blocking take_key
    };
    void set_arrival(Arrival arrival) { arrival_ = arrival; }
    // Called at every take_key before the key is given, to look at the screen during a wait.
    void on_take(std::function<void()> hook) { on_take_ = std::move(hook); }

    void type(Keystroke key) { queue_.push_back(key); }
    void type_text(std::string_view text) {
        for (char c : text) {
            queue_.push_back({static_cast<std::uint8_t>(c), 0});
        }
    }
    void type_extended(std::uint8_t scan_code) { queue_.push_back({0, scan_code}); }
    // A key pressed once, after the next discard (the error stop's wait).
    void type_after_discard(Keystroke key) { after_discard_.push_back(key); }
    // A key pressed after every discard: the user's answer to each wait.
    void answer_every_discard(Keystroke key) { answer_ = key; }

    bool key_waiting() override { return arrival_ == Arrival::typed_ahead && !queue_.empty(); }
    Keystroke take_key() override;  // an empty script ends the test: throws KeyboardExhausted
    void discard_waiting() override;

    std::size_t waiting() const { return queue_.size(); }
    std::size_t discarded() const { return discarded_; }
    // The number of keys each discard dropped, in order.
    const std::vector<std::size_t>& discards() const { return discards_; }

  private:
    Arrival arrival_ = Arrival::typed_ahead;
    std::function<void()> on_take_;
    std::deque<Keystroke> queue_;
    std::deque<Keystroke> after_discard_;
    std::optional<Keystroke> answer_;
    std::size_t discarded_ = 0;
    std::vector<std::size_t> discards_;
};

// Thrown when a test's keyboard script runs out during a blocking wait.
struct KeyboardExhausted {};

}  // namespace keys::testing
