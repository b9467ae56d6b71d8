// Reads the key capabilities from the terminfo entry of a terminal type.
#pragma once

#include "platform/terminal/key_table.h"

namespace curses {

// cannot_address_cursor: the entry is found and its keys are read, but it has no cursor
// addressing (cup), so no screen can be drawn on it (a dumb or printing terminal).
enum class TerminfoStatus { found, cannot_address_cursor, unknown_type, no_database };

// Looks up terminal_type's entry (setupterm on fd: it reads the terminal's settings and writes
// nothing) and adds the strings of key_capability_names() that it holds to keys.
TerminfoStatus read_terminfo_keys(const char* terminal_type, int fd, terminal::TerminfoKeys& keys);

}  // namespace curses
