// The entry of one number after a prompt, asked again until the typed line is one number.
#pragma once

#include <optional>
#include <string_view>

#include "entry/line_editor.h"
#include "screen/screen_writer.h"

namespace entry {

// What the entry makes of one typed line: its value when the line is one number and nothing
// else (an empty line gives 0); otherwise no value, and the parser's message ("Overflow", "Type
// mismatch") if it had one, which the refusal shows before "Redo from start".
struct NumberLine {
    std::optional<float> value;
    std::string_view failure;
};
NumberLine read_number_line(std::string_view line);

// Writes the prompt, "?" and a blank at the cursor (no fit rule), lets the user type a line
// and ends it with a line end. Gives the line, valid until the editor's next line.
std::string_view ask_line(std::string_view prompt, screen::ScreenWriter& screen,
                          LineEditor& editor);

// The refusal of a line that is not one number: an empty row, the parser's message if it had
// one ("Overflow", "Type mismatch") and "Redo from start", each on its own row.
void show_number_refusal(screen::ScreenWriter& screen, std::string_view failure);

// Asks with ask_line until the line is one number and nothing else, and gives its value (an
// empty line gives 0); any other line is refused with show_number_refusal and asked again.
float ask_number(std::string_view prompt, screen::ScreenWriter& screen, LineEditor& editor);

}  // namespace entry
