// The system's text for an errno value, as a board's notices and refusals show it.
#pragma once

#include <string>

namespace board {

// Adds the text for error ("No such device", or "error 1234" for one the system has no text
// for) to text. It neither allocates beyond text's room nor depends on the locale, so a failing
// read on a pass costs no allocation.
void append_errno_text(std::string& text, int error);

std::string errno_text(int error);

}  // namespace board
