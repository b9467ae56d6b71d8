// The PC keyboard's (character code, scan code) pairs for the keys that a terminal reports.
#pragma once

#include <cstdint>
#include <optional>

#include "keys/keystroke.h"

namespace terminal {

// The Esc key: character code 27, scan code 1.
inline constexpr keys::Keystroke esc_keystroke{27, 1};

// The cursor and editing keys of the PC's gray block.
enum class NavKey { up, down, left, right, home, end, page_up, page_down, insert, del };

struct Modifiers {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

// xterm's modifier parameter: 1 plus Shift 1, Alt 2, Ctrl 4 (so 5 is Ctrl, 2 is Shift).
constexpr Modifiers modifiers_from_parameter(int parameter) {
    int bits = parameter - 1;
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

// A cursor key with modifiers. Shift does not change a gray key on the PC; Ctrl and Alt each
// have their own scan codes; Ctrl and Alt together have none (nullopt).
std::optional<keys::Keystroke> nav_keystroke(NavKey key, Modifiers modifiers);

// F1..F12 alone or with exactly one of Shift, Ctrl and Alt; other combinations have no code.
std::optional<keys::Keystroke> function_keystroke(int number, Modifiers modifiers);

// A byte below 128 typed as it is: its character code with the US keyboard's scan code. 127
// (Backspace on most terminals) and 8 give Backspace (8); 0 gives Ctrl-2, the extended (0, 3).
// Esc (27) gives esc_keystroke.
keys::Keystroke ascii_keystroke(std::uint8_t byte);

// Alt held with a letter (either case), a digit, minus or equals: (0, Alt scan code). Other
// bytes have no Alt form on the PC.
std::optional<keys::Keystroke> alt_keystroke(std::uint8_t byte);

// The Alt form of an extended key that came after an extra Esc (how many terminals send Alt):
// F1..F12 and the cursor keys have one; other keys have none.
std::optional<keys::Keystroke> with_alt(keys::Keystroke key);

}  // namespace terminal
