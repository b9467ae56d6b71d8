// The PC character set as Unicode: how each cell byte is shown, and which byte a typed
// character stands for.
#pragma once

#include <cstdint>
#include <optional>

namespace terminal {

// The glyph that the PC shows for a character code. Code 0 shows as a blank; 1..31 and 127
// are the PC's pictures (smiley, heart, ..., house), 128..255 its accented letters, box
// drawing, Greek and mathematical signs.
char32_t pc_glyph(std::uint8_t code);

// The PC character code whose glyph is the given character, if the PC set holds it. A blank
// gives 32 (never 0); control characters and anything outside the set give nothing.
std::optional<std::uint8_t> pc_code_for(char32_t character);

}  // namespace terminal
