// The entry of one number after a prompt, asked again until the typed line is one number.
#pragma once

#include <optional>
#include <string_view>

#include "entry/line_editor.h"
#include "screen/screen_writer.h"

namespace console {

// Writes the prompt, "?" and a blank at the cursor (no fit rule), lets the user type a line
// and ends it with a line end. A line that is one number and nothing else gives its value (an
// empty line gives 0); any other line is refused with an empty row, the parser's message if it
// had one ("Overflow", "Type mismatch"), "Redo from start", and the prompt again.
// What the entry makes of one typed line: its value when the line is one number and nothing
// else (an empty line gives 0); otherwise no value, and the parser's message ("Overflow", "Type
// mismatch") if it had one, which the refusal shows before "Redo from start".
struct NumberLine {
    std::optional<float> value;
    std::string_view failure;
};
NumberLine read_number_line(std::string_view line);

float ask_number(std::string_view prompt, ScreenWriter& screen, LineEditor& editor);

}  // namespace console
