// Keystrokes sorted into the key texts the programs see.
#include "keys/key_text.h"

namespace keys {

namespace {
// Character code 253 is dropped by the keyboard queue's reader, not given to the programs.
constexpr std::uint8_t discarded_char_code = 253;
}  // namespace

bool is_known_extended_key(std::uint8_t scan_code) {
    // Runs of scan codes the PC keyboard gives for extended keys, first to last.
    struct ScanRun {
        std::uint8_t first;
        std::uint8_t last;
    };
    static constexpr ScanRun known[] = {
        {scan::ctrl_2, scan::ctrl_2},
        {scan::shift_tab, 25},  // Shift-Tab, Alt-Q to Alt-P
        {30, 38},               // Alt-A to Alt-L
        {44, 50},               // Alt-Z to Alt-M
        {scan::f1, scan::f10},
        {scan::home, scan::page_up},
        {scan::left, scan::left},
        {scan::right, scan::right},
        {scan::end, scan::del},  // End, Down, PgDn, Ins, Del
        // Shift-, Ctrl- and Alt-F1 to F10, Ctrl-PrtSc, Ctrl-Left to Ctrl-Home, Alt-1 to
        // Alt-=, Ctrl-PgUp, and F11 and F12 alone and with Shift, Ctrl and Alt.
        {scan::shift_f1, scan::alt_f12},
    };
    for (ScanRun run : known) {
        if (scan_code >= run.first && scan_code <= run.last) {
            return true;
        }
    }
    return false;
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

}  // namespace keys
