// Keys from the terminal's keyboard queue.
#include "keys/keyboard_key_source.h"

#include "keys/key_text.h"

namespace keys {

std::optional<KeyText> KeyboardKeySource::poll() {
    view_.present_if_due();
    // Keystrokes that classify to nothing are taken and dropped within the same poll, so a break
    // key queued ahead of 'a' still gives 'a'.
    while (keyboard_.key_waiting()) {
        if (std::optional<KeyText> text = classify_keystroke(keyboard_.take_key())) {
            return *text;
        }
    }
    return KeyText{};
}

LineFeedEnd KeyboardKeySource::feed_line(LineEntry& entry) {
    for (;;) {
        Keystroke key;
        if (keyboard_.key_waiting()) {
            key = keyboard_.take_key();
        } else {
            entry.before_key_wait();
            // Drawn after the editor's update and before take_key() blocks, or the wait would show
            // a stale line.
            view_.present_now();
            key = keyboard_.take_key();
            entry.after_key_wait();
        }
        if (!entry.take_keystroke(key)) {
            return LineFeedEnd::line_ended;
        }
    }
}

}  // namespace keys
