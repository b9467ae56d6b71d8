// The entry of one number after a prompt.
#include "entry/number_entry.h"

#include "text/messages.h"
#include "text/number_parse.h"

namespace console {

NumberLine read_number_line(std::string_view line) {
    const ParsedNumber parsed = parse_number(line);
    if (!parsed.read()) {
        return {std::nullopt, parsed.failure};
    }
    if (parsed.next != line.size()) {
        return {};
    }
    return {parsed.value, {}};
}

float ask_number(std::string_view prompt, ScreenWriter& screen, LineEditor& editor) {
    for (;;) {
        screen.place_text_unfitted(prompt);
        screen.place_text_unfitted("? ");
        const std::string_view line = editor.edit_line();
        screen.line_end();

        const NumberLine number = read_number_line(line);
        if (number.value) {
            return *number.value;
        }
        if (!number.failure.empty()) {
            screen.line_end();
            screen.place_text_unfitted(number.failure);
        }
        screen.line_end();
        screen.place_text_unfitted(message::redo_from_start);
        screen.line_end();
    }
}

}  // namespace console
