// The PC keyboard's codes for the keys that a terminal reports.
#include "platform/terminal/pc_keys.h"

#include <array>
#include <string_view>

namespace terminal {

namespace {

// There is no Shift field because Shift leaves these codes unchanged.
struct NavCodes {
    std::uint8_t plain;
    std::uint8_t ctrl;
    std::uint8_t alt;
};

// Scan codes of the gray keys, in NavKey order: alone, with Ctrl, with Alt.
constexpr std::array<NavCodes, 10> nav_codes{{
    {72, 141, 152},  // Up
    {80, 145, 160},  // Down
    {75, 115, 155},  // Left
    {77, 116, 157},  // Right
    {71, 119, 151},  // Home
    {79, 117, 159},  // End
    {73, 132, 153},  // PgUp
    {81, 118, 161},  // PgDn
    {82, 146, 162},  // Ins
    {83, 147, 163},  // Del
}};

// Scan codes of the US keyboard for the printable ASCII characters (0: none).
constexpr std::array<std::uint8_t, 128> ascii_scan_codes = [] {
    // Starts at zero, so a character that no row below names, such as a control character, reads
    // as having no scan code.
    std::array<std::uint8_t, 128> codes{};
    // Neighbouring keys have consecutive scan codes, so a row needs only its first: from 16, q is
    // 16, w is 17 and ] is 27.
    auto row = [&codes](std::string_view keys, int first_scan_code) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            codes[static_cast<unsigned char>(keys[i])] =
                static_cast<std::uint8_t>(first_scan_code + static_cast<int>(i));
        }
    };
    row("1234567890-=", 2);
    // A shifted row must list its characters in the same key order as the plain one: ! and 1 both
    // get 2.
    row("!@#$%^&*()_+", 2);
    row("qwertyuiop[]", 16);
    row("QWERTYUIOP{}", 16);
    row("asdfghjkl;'`", 30);
    row("ASDFGHJKL:\"~", 30);
    row("\\zxcvbnm,./", 43);
    row("|ZXCVBNM<>?", 43);
    codes[' '] = 57;
    return codes;
}();

// Character code 0 marks a key that has only a scan code; with_alt relies on it to tell such keys
// from typed characters.
constexpr keys::Keystroke extended(int scan_code) {
    return {0, static_cast<std::uint8_t>(scan_code)};
}

}  // namespace

std::optional<keys::Keystroke> nav_keystroke(NavKey key, Modifiers modifiers) {
    // The enum's value is the index, so a change to NavKey's order needs the same change in
    // nav_codes.
    const NavCodes& codes = nav_codes[static_cast<std::size_t>(key)];
    // Tested before the single modifiers, or Ctrl with Alt would pass for Ctrl alone.
    if (modifiers.ctrl && modifiers.alt) {
        return std::nullopt;
    }
    if (modifiers.ctrl) {
        return extended(codes.ctrl);
    }
    if (modifiers.alt) {
        return extended(codes.alt);
    }
    return extended(codes.plain);
}

std::optional<keys::Keystroke> function_keystroke(int number, Modifiers modifiers) {
    if (number < 1 || number > 12) {
        return std::nullopt;
    }
    // Shift with Ctrl (parameter 6) counts 2 and gives nothing. Past this check at most one
    // modifier is held, so the order of the choices below does not matter.
    int held = int(modifiers.shift) + int(modifiers.alt) + int(modifiers.ctrl);
    if (held > 1) {
        return std::nullopt;
    }
    // F1..F10 count up from 59, 84, 94 and 104; F11 and F12 sit apart at 133..140.
    if (number <= 10) {
        int first = modifiers.shift  ? keys::scan::shift_f1
                    : modifiers.ctrl ? keys::scan::ctrl_f1
                    : modifiers.alt  ? keys::scan::alt_f1
                                     : keys::scan::f1;
        // F1 itself adds 0: Ctrl-F5 is the Ctrl-F1 code plus 4.
        return extended(first + number - 1);
    }
    int offset = number - 11;
    int first = modifiers.shift  ? keys::scan::shift_f11
                : modifiers.ctrl ? keys::scan::ctrl_f11
                : modifiers.alt  ? keys::scan::alt_f11
                                 : keys::scan::f11;
    return extended(first + offset);  // each pair is F11 then F12
}

keys::Keystroke ascii_keystroke(std::uint8_t byte) {
    switch (byte) {
        case 0:
            return extended(keys::scan::ctrl_2);
        case 8:
        case 127:
            return {8, 14};
        case 9:
            return {9, 15};
        // A line feed is Ctrl-J here, not Enter, which is 13; TerminalKeyboard turns typed-ahead
        // line feeds into 13 first where they mean Enter.
        case 10:
            return {10, 36};  // Ctrl-J
        case 13:
            return {13, 28};
        case 27:
            return esc_keystroke;
        case 28:
            return {28, 43};  // Ctrl-backslash
        case 29:
            return {29, 27};  // Ctrl-]
        case 30:
            return {30, 7};  // Ctrl-^
        case 31:
            return {31, 12};  // Ctrl-_
        default:
            break;
    }
    // Byte 0 has returned above, so the index starts at 'a': byte 3 looks up 'c' and gives (3,
    // 46).
    if (byte < 27) {  // Ctrl with a letter
        return {byte, ascii_scan_codes['a' + byte - 1]};
    }
    // The table ends at 127, so a higher byte keeps its character code and gets scan code 0
    // instead of reading past the end.
    return {byte, byte < 128 ? ascii_scan_codes[byte] : std::uint8_t{0}};
}

std::optional<keys::Keystroke> alt_keystroke(std::uint8_t byte) {
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')) {
        // Setting bit 0x20 turns a capital into its small letter: Q and q both give (0, 16).
        return extended(ascii_scan_codes[byte | 0x20]);
    }
    if (byte >= '1' && byte <= '9') {
        // The codes follow the key row, so 1 to 9 add 0 to 8, and 0, minus and equals continue
        // with 9 to 11.
        return extended(keys::scan::alt_1 + (byte - '1'));
    }
    switch (byte) {
        case '0':
            return extended(keys::scan::alt_1 + 9);
        case '-':
            return extended(keys::scan::alt_1 + 10);
        case '=':
            return extended(keys::scan::alt_1 + 11);
        default:
            return std::nullopt;
    }
}

std::optional<keys::Keystroke> with_alt(keys::Keystroke key) {
    // A key with a character code is not an extended one; typed bytes get their Alt form from
    // alt_keystroke.
    if (key.char_code != 0) {
        return std::nullopt;
    }
    if (key.scan_code >= keys::scan::f1 && key.scan_code <= keys::scan::f10) {
        return extended(keys::scan::alt_f1 + (key.scan_code - keys::scan::f1));
    }
    if (key.scan_code == keys::scan::f11 || key.scan_code == keys::scan::f12) {
        return extended(keys::scan::alt_f11 + (key.scan_code - keys::scan::f11));
    }
    // Only the plain codes are compared: Up (72) becomes 152, while Ctrl-Left (115) matches no row
    // and gives nothing.
    for (const NavCodes& codes : nav_codes) {
        if (key.scan_code == codes.plain) {
            return extended(codes.alt);
        }
    }
    return std::nullopt;
}

}  // namespace terminal
