// The key poll that never waits, and the classification of keystrokes into key texts.
#pragma once

#include <optional>

#include "console/key_source.h"
#include "console/keystroke.h"

namespace console {

class ProgramEnd;

// What one keystroke gives: a key text, or nothing (character code 253, the break key, and
// extended keys whose scan code the PC keyboard table does not list are discarded).
std::optional<KeyText> classify_keystroke(Keystroke key);

// Whether scan_code is one of the extended keys that the key poll knows.
bool is_known_extended_key(std::uint8_t scan_code);

// Returns at once with the text of at most one key; the empty text when none waits. With keys
// from redirected standard input it reads one byte instead, and ends the program when input is
// exhausted.
KeyText poll_key(KeySource& keys, ProgramEnd& end);

}  // namespace console
