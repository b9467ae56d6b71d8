// Keystrokes sorted into the key texts the programs see.
#pragma once

#include <cstdint>
#include <optional>

#include "keys/key_source.h"
#include "keys/keystroke.h"

namespace keys {

// What one keystroke gives: a key text, or nothing (character code 253, the break key, and
// extended keys whose scan code the PC keyboard table does not list are discarded).
std::optional<KeyText> classify_keystroke(Keystroke key);

// Whether scan_code is one of the extended keys that the key poll knows.
bool is_known_extended_key(std::uint8_t scan_code);

}  // namespace keys
