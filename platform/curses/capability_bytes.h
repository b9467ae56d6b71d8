// Terminfo string capabilities of the terminal ncurses runs on, turned into the bytes to send.
#pragma once

#include <string>

namespace curses {

// The capability's string as the terminfo entry holds it (padding marks and parameters
// included), or "" when the terminal lacks it.
std::string raw_capability(const char* name);

// The bytes the terminal is to receive for a capability string without parameters: its padding
// ($<n>) carried out by ncurses as the terminal needs (pad characters, or nothing on a terminal
// with flow control), never sent as text. The result can be written later with write() alone,
// as the signal handlers do.
std::string expanded(const std::string& capability_text);

// raw_capability(name), expanded.
std::string capability(const char* name);

// A capability with parameters (cup, csr, Ss) filled in and expanded; "" for an empty format.
std::string with_parameters(const std::string& format, int first, int second = 0);

}  // namespace curses
