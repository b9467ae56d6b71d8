// The output sink into the screen's cells.
#include "screen/screen_sink.h"

namespace screen {

// Turns output requests into changes to the cells of the TextScreen it is handed; the sink has no
// column of its own, so the screen's cursor column decides where a row breaks.
void ScreenSink::put_flowing(TextScreen& screen, std::string_view text) {
    for (char c : text) {
        // Checked before each character, not after, so a character in column 80 leaves the cursor
        // at 81 and the row ends only if another one follows.
        if (screen.cursor_column() > screen_columns) {
            screen.line_end();
        }
        screen.put_character(static_cast<std::uint8_t>(c));
    }
}

bool ScreenSink::put_status_text(TextScreen& screen, int row, std::string_view text) {
    screen.blank_row(row);
    screen.put_row_text(row, 1, text);
    return true;
}

bool ScreenSink::echo_edited_text(TextScreen& screen, int row, int column, std::string_view text,
                                  std::size_t blanks_after) {
    screen.place_cursor(row, column);
    put_flowing(screen, text);
    for (std::size_t i = 0; i < blanks_after; ++i) {
        put_flowing(screen, " ");
    }
    return true;
}

void ScreenSink::finish_edited_line(TextScreen& screen, std::string_view, int row, int column) {
    screen.place_cursor(row, column);
}

}  // namespace screen
