// The key poll that never waits.
#include "console/key_poll.h"

#include "console/program_end.h"

namespace console {

namespace {
// Character code 253 is dropped by the keyboard queue's reader, not given to the programs.
constexpr std::uint8_t discarded_char_code = 253;
}  // namespace

bool is_known_extended_key(std::uint8_t scan_code) {
    int s = scan_code;
    return s == 3 || s == 15 || (s >= 16 && s <= 25) || (s >= 30 && s <= 38) ||
           (s >= 44 && s <= 50) || (s >= 59 && s <= 68) || s == 71 || s == 72 || s == 73 ||
           s == 75 || s == 77 || (s >= 79 && s <= 83) || (s >= 84 && s <= 140);
}

std::optional<KeyText> classify_keystroke(Keystroke key) {
    if (!is_extended(key)) {
        if (key.char_code == discarded_char_code) {
            return std::nullopt;
        }
        return KeyText::ordinary(key.char_code);
    }
    if (key == break_keystroke || !is_known_extended_key(key.scan_code)) {
        return std::nullopt;
    }
    return KeyText::extended(key.scan_code);
}

KeyText poll_key(KeyboardQueue& keyboard, StandardStreams& streams, ViewHooks& view,
                 ProgramEnd& end) {
    view.present_if_due();
    if (!streams.input_is_console()) {
        // Redirected input: every byte is a one-byte key text; the end of input ends the run.
        std::optional<std::uint8_t> byte = streams.read_input_byte();
        if (!byte) {
            end.end_program();
        }
        return KeyText::ordinary(*byte);
    }
    while (keyboard.key_waiting()) {
        if (std::optional<KeyText> text = classify_keystroke(keyboard.take_key())) {
            return *text;
        }
    }
    return KeyText{};
}

}  // namespace console
