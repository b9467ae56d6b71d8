// The text screen: cursor placement, line ends, window scrolling and teletype placement.
#include "screen/text_screen.h"

#include "core/error_stop.h"
#include "text/messages.h"

namespace screen {

// Keeps the text cursor and moves it by two sets of rules. Line ends scroll rows 1 to 24 and bring
// the cursor back into that window, while teletype text may use row 25 and scrolls all 25 rows.
// Both add to the same scroll count. A place outside rows 1 to 25 or columns 1 to 81 stops the
// program before the cursor changes.
void TextScreen::place_cursor(int row, int column) {
    if (row < 1 || row > last_row || column < 1 || column > after_last_column) {
        core::stop_on_error(text::message::illegal_function_call);
    }
    row_ = row;
    column_ = column;
}

void TextScreen::line_end() {
    column_ = 1;
    if (row_ < window_bottom_row) {
        ++row_;
    } else {
        row_ = window_bottom_row;
        // Row 25 is left out of the scroll, so a status or key line there stays.
        cells_.scroll_up(1, window_bottom_row);
        ++scroll_count_;
    }
}

void TextScreen::teletype(std::string_view text) {
    for (char c : text) {
        auto byte = static_cast<std::uint8_t>(c);
        if (byte == '\r') {
            column_ = 1;
        } else if (byte == '\n') {
            teletype_next_row();
        } else if (byte == 7) {
            view_.ring_bell();
        } else {
            if (column_ > screen_columns) {
                // The row step leaves the column alone, as "\n" does by itself, so a wrap must set
                // column 1 too.
                column_ = 1;
                teletype_next_row();
            }
            put_character(byte);
        }
    }
    // The end of the run leaves the terminal's cursor where the stops' lines left it.
    cells_.note_console_output_cursor(row_, column_);
}

void TextScreen::teletype_next_row() {
    if (row_ < last_row) {
        ++row_;
    } else {
        cells_.scroll_up(1, last_row);
        ++scroll_count_;
    }
}

void TextScreen::put_row_text(int row, int column, std::string_view text) {
    for (char c : text) {
        if (column > screen_columns) {
            break;
        }
        cells_.store(row, column++, Cell{static_cast<std::uint8_t>(c), normal_attribute});
    }
}

}  // namespace screen
