// The entry of one number after a prompt.
#include "entry/number_entry.h"

#include "text/messages.h"
#include "text/number_parse.h"

namespace entry {

// Turns typed lines into a number. ask_number loops: ask_line gets a line, read_number_line judges
// it, and show_number_refusal answers a line without a value before the next try; the number of
// tries has no limit. The parser's failure text passes through NumberLine to the refusal
// unchanged.
NumberLine read_number_line(std::string_view line) {
    const text::ParsedNumber parsed = text::parse_number(line);
    if (!parsed.read()) {
        return {std::nullopt, parsed.failure};
    }
    // Something follows the number, as the x in "797x". The empty NumberLine has no message, so
    // the refusal shows only "Redo from start".
    if (parsed.next != line.size()) {
        return {};
    }
    return {parsed.value, {}};
}

std::string_view ask_line(std::string_view prompt, screen::ScreenWriter& screen,
                          LineEditor& editor) {
    screen.place_text_unfitted(prompt);
    screen.place_text_unfitted("? ");
    const std::string_view line = editor.edit_line();
    screen.line_end();
    return line;
}

void show_number_refusal(screen::ScreenWriter& screen, std::string_view failure) {
    if (!failure.empty()) {
        screen.line_end();
        screen.place_text_unfitted(failure);
    }
    screen.line_end();
    screen.place_text_unfitted(text::message::redo_from_start);
    screen.line_end();
}

float ask_number(std::string_view prompt, screen::ScreenWriter& screen, LineEditor& editor) {
    for (;;) {
        const NumberLine number = read_number_line(ask_line(prompt, screen, editor));
        if (number.value) {
            return *number.value;
        }
        show_number_refusal(screen, number.failure);
    }
}

}  // namespace entry
