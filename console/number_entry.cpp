// The entry of one number after a prompt.
#include "console/number_entry.h"

#include "console/messages.h"
#include "console/number_parse.h"

namespace console {

// Repeats the prompt until a line holds one number and nothing else, then returns its value. There
// is no way out without a number from within the loop, and an unusable line costs only another
// round.
float ask_number(std::string_view prompt, ScreenWriter& screen, LineEditor& editor) {
    for (;;) {
        screen.place_text_unfitted(prompt);
        screen.place_text_unfitted("? ");
        const std::string_view line = editor.edit_line();
        screen.line_end();

        const ParsedNumber parsed = parse_number(line);
        if (parsed.read() && parsed.next == line.size()) {
            return parsed.value;
        }
        // A line that starts with a number but has more after it gets only the redo message, as
        // the parser has no failure to report.
        if (!parsed.read()) {
            screen.line_end();
            screen.place_text_unfitted(parsed.failure);
        }
        screen.line_end();
        screen.place_text_unfitted(message::redo_from_start);
        screen.line_end();
    }
}

}  // namespace console
