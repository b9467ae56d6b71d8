// The key poll that never waits.
#pragma once

#include <optional>

#include "keys/key_source.h"
#include "keys/keystroke.h"

namespace console {
class ProgramEnd;
}  // namespace console

namespace entry {

// Returns at once with the text of at most one key; the empty text when none waits. With keys
// from redirected standard input it reads one byte instead, and ends the program when input is
// exhausted.
keys::KeyText poll_key(keys::KeySource& keys, console::ProgramEnd& end);

}  // namespace entry
