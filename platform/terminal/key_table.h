// The byte sequences that a terminal sends for its keys, and the PC keystroke each stands for.
//
// Invariants: every sequence starts with Esc, is at least two bytes long and appears once; the
// sequences are sorted by their bytes, so all that start with the same bytes lie together. A
// sequence without a keystroke is a key that the PC keyboard lacks (Ctrl-Shift-F1, say): it is
// known, so the decoder swallows it whole instead of guessing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keys/keystroke.h"

namespace terminal {

struct KeySequence {
    std::string bytes;
    std::optional<keys::Keystroke> key;
};

// The key capabilities of the terminal's terminfo entry that it holds: name and string.
using TerminfoKeys = std::vector<std::pair<std::string, std::string>>;

class KeyTable {
  public:
    KeyTable() = default;
    // Of sequences with the same bytes the earlier one is kept; sequences that do not start
    // with Esc are left out (single bytes are the decoder's own business).
    explicit KeyTable(std::vector<KeySequence> sequences);

    // The longest sequence that bytes start with, or nullptr.
    const KeySequence* longest_match(std::string_view bytes) const;
    // Whether some sequence is longer than bytes and starts with them.
    bool has_longer(std::string_view bytes) const;
    std::size_t size() const { return sequences_.size(); }

  private:
    std::vector<KeySequence> sequences_;
    std::size_t longest_bytes_ = 0;
};

// The names of the terminfo capabilities that build_key_table understands: kf1..kf63, the
// cursor and editing keys (kcuu1, khome, kdch1, kcbt, ...) and ncurses' extended names for
// them with modifiers (kLFT5, kHOM5, kNXT5, ...).
const std::vector<std::string>& key_capability_names();

// The terminal's own sequences first; then the common xterm, rxvt and Linux console sequences,
// each only where the terminfo entry does not already give those bytes a meaning.
// Function keys 13..24 of terminfo are Shift-F1..F12, 25..36 Ctrl, 37..48 Ctrl-Shift, 49..60 Alt.
KeyTable build_key_table(const TerminfoKeys& terminfo);

}  // namespace terminal
