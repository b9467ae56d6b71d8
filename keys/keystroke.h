// Keystrokes as the keyboard queue delivers them, and key texts as the key poll returns them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace keys {

// One keystroke of the PC keyboard: a character code and a scan code. A character code of 0
// (or 224 or 240 on an enhanced keyboard) marks an extended key, named by its scan code.
struct Keystroke {
    std::uint8_t char_code = 0;
    std::uint8_t scan_code = 0;
    friend constexpr bool operator==(Keystroke, Keystroke) = default;
};

// The break key (Ctrl-Break) sits in the keyboard queue as (0, 0).
inline constexpr Keystroke break_keystroke{0, 0};

constexpr bool is_extended(Keystroke key) {
    return key.char_code == 0 || key.char_code == 224 || key.char_code == 240;
}

// Scan codes of the PC keyboard that the console code names.
namespace scan {
inline constexpr std::uint8_t ctrl_2 = 3;
inline constexpr std::uint8_t shift_tab = 15;
inline constexpr std::uint8_t f1 = 59;
inline constexpr std::uint8_t f10 = 68;
inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t page_up = 73;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t page_down = 81;
inline constexpr std::uint8_t insert = 82;
inline constexpr std::uint8_t del = 83;
inline constexpr std::uint8_t shift_f1 = 84;  // Shift-F1..F10: 84..93
inline constexpr std::uint8_t ctrl_f1 = 94;   // Ctrl-F1..F10: 94..103
inline constexpr std::uint8_t alt_f1 = 104;   // Alt-F1..F10: 104..113
inline constexpr std::uint8_t ctrl_print_screen = 114;
inline constexpr std::uint8_t ctrl_left = 115;
inline constexpr std::uint8_t ctrl_right = 116;
inline constexpr std::uint8_t ctrl_end = 117;
inline constexpr std::uint8_t ctrl_page_down = 118;
inline constexpr std::uint8_t ctrl_home = 119;
inline constexpr std::uint8_t alt_1 = 120;  // Alt-1..9, 0, minus, equals: 120..131
inline constexpr std::uint8_t ctrl_page_up = 132;
inline constexpr std::uint8_t f11 = 133;
inline constexpr std::uint8_t f12 = 134;
inline constexpr std::uint8_t shift_f11 = 135;
inline constexpr std::uint8_t shift_f12 = 136;
inline constexpr std::uint8_t ctrl_f11 = 137;
inline constexpr std::uint8_t ctrl_f12 = 138;
inline constexpr std::uint8_t alt_f11 = 139;
inline constexpr std::uint8_t alt_f12 = 140;
}  // namespace scan

// The result of one key poll: empty (no key), one character code, or 0 and a scan code.
class KeyText {
  public:
    constexpr KeyText() = default;
    static constexpr KeyText ordinary(std::uint8_t char_code) { return KeyText(1, char_code, 0); }
    static constexpr KeyText extended(std::uint8_t scan_code) { return KeyText(2, 0, scan_code); }

    constexpr bool empty() const { return length_ == 0; }
    constexpr std::size_t size() const { return length_; }
    constexpr std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }
    friend constexpr bool operator==(const KeyText&, const KeyText&) = default;

  private:
    constexpr KeyText(std::uint8_t length, std::uint8_t first, std::uint8_t second)
        : length_(length), bytes_{first, second} {}
    std::uint8_t length_ = 0;
    std::array<std::uint8_t, 2> bytes_{};  // unused bytes stay 0, so equality is by content
};

}  // namespace keys
