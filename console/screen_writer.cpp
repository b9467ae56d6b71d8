// The screen service: placing, line ends, scrolling, the fit and zone rules.
#include "console/screen_writer.h"

#include "console/error_stop.h"
#include "console/messages.h"
#include "console/number_text.h"

namespace console {

// Places text and numbers in the cells of a 25-row screen, or sends them to standard output when
// that is redirected, which is asked once, here. The write operations end in place_character and
// then finish_item, and their column rules go through current_column, so they hold for both
// destinations. A full line keeps its line end pending in column 81 until another character needs
// room. Ordinary text scrolls rows 1 to 24, whereas console_output scrolls row 25 as well.
ScreenWriter::ScreenWriter(CellBuffer& cells, StandardStreams& streams, ViewHooks& view)
    : cells_(cells), streams_(streams), view_(view), redirected_(!streams.output_is_console()) {}

void ScreenWriter::clear_screen() {
    cells_.blank_rows(1, last_row);
    // Blanking included row 25, so the key line has to be drawn again.
    if (function_key_line_shown_) {
        draw_function_key_line();
    }
    cells_.hide_cursor();
    row_ = 1;
    column_ = 1;
}

void ScreenWriter::set_cursor(int row, int column) {
    // While the key line is shown row 25 belongs to it, and 24 is the highest row accepted.
    int highest_row = function_key_line_shown_ ? window_bottom_row : last_row;
    if (row < 1 || row > highest_row || column < 1 || column > screen_columns) {
        stop_on_error(message::illegal_function_call);
    }
    row_ = row;
    column_ = column;
}

void ScreenWriter::write_text(std::string_view text, item_end end) {
    int length = static_cast<int>(text.size());
    // An item that does not fit in the rest of the line starts a new one: at column 75, six
    // characters fit (74 + 6 = 80) and seven do not. At column 1 a longer text stays and is broken
    // by place_character.
    if (length > 0 && current_column() != 1 && (current_column() - 1) + length > screen_columns) {
        line_end();
    }
    place_text(text);
    finish_item(end);
}

void ScreenWriter::write_number(float value, item_end end) {
    ShortText text = number_text(value);
    // The blank is added before the fit rule, so it counts towards the length.
    text.push_back(' ');
    write_text(text.view(), end);
}

void ScreenWriter::write_formatted(std::string_view format, float value, item_end end) {
    std::optional<FormattedValue> formatted = format_value(format, value);
    if (!formatted) {
        // The lines below dereference formatted, so they depend on this call not returning.
        stop_on_error(message::illegal_function_call);
    }
    place_text(formatted->before_field);
    place_text(formatted->field.view());
    place_text(formatted->after_field);
    finish_item(end);
}

void ScreenWriter::place_character(std::uint8_t character) {
    // The line end waits for the next character, so 80 characters followed by a line end give one
    // line end, not two.
    if (current_column() > screen_columns) {
        line_end();
    }
    if (redirected_) {
        char byte = static_cast<char>(character);
        streams_.write_output(std::string_view(&byte, 1));
        ++output_column_;
        return;
    }
    cells_.store(row_, column_, Cell{character, normal_attribute});
    ++column_;
}

void ScreenWriter::place_text(std::string_view text) {
    for (char c : text) {
        place_character(static_cast<std::uint8_t>(c));
    }
}

void ScreenWriter::line_end() {
    if (redirected_) {
        streams_.write_output("\r\n");
        output_column_ = 1;
        return;
    }
    column_ = 1;
    if (row_ < window_bottom_row) {
        ++row_;
    } else {
        // Row 24 scrolls in place; from row 25 the cursor goes back into the window first.
        row_ = window_bottom_row;
        scroll_window();
    }
}

void ScreenWriter::finish_item(item_end end) {
    switch (end) {
        case item_end::none:
            return;
        case item_end::line_end:
            line_end();
            return;
        case item_end::next_zone: {
            int column = current_column();
            // Zones start at columns 1, 15, 29, 43 and 57. Column 10 takes 14 - 9 = 5 blanks to
            // reach 15; column 15, already a zone start, takes 14 to reach 29. From column 57 on,
            // 70 + 14 exceeds 80 and a line end follows instead.
            int blanks = zone_width - ((column - 1) % zone_width);
            // Only a zone that ends within column 80 is reached: 71 never is.
            if ((column - 1) + blanks + zone_width <= screen_columns) {
                for (int i = 0; i < blanks; ++i) {
                    place_character(' ');
                }
            } else {
                line_end();
            }
            return;
        }
    }
}

void ScreenWriter::show_function_key_line(bool shown) {
    function_key_line_shown_ = shown;
    if (shown) {
        draw_function_key_line();
    } else {
        cells_.blank_rows(last_row, last_row);
    }
}

// Goes to the cells even when output is redirected.
void ScreenWriter::put_text_at(int row, int column, std::string_view text) {
    for (char c : text) {
        if (column > screen_columns) {
            break;
        }
        cells_.store(row, column++, Cell{static_cast<std::uint8_t>(c), normal_attribute});
    }
}

void ScreenWriter::console_output(std::string_view text) {
    if (redirected_) {
        streams_.write_output(text);
        return;
    }
    for (char c : text) {
        auto byte = static_cast<std::uint8_t>(c);
        if (byte == '\r') {
            column_ = 1;
        } else if (byte == '\n') {
            // A line feed keeps the column; "\r\n" is needed to reach the start of the next row.
            teletype_next_row();
        } else if (byte == 7) {
            view_.ring_bell();
        } else {
            // The same delayed wrap as in place_character, but moving down by the whole-screen
            // rule.
            if (column_ > screen_columns) {
                column_ = 1;
                teletype_next_row();
            }
            cells_.store(row_, column_, Cell{byte, normal_attribute});
            ++column_;
        }
    }
    cells_.note_console_output_cursor(row_, column_);
}

void ScreenWriter::teletype_next_row() {
    // Console output scrolls the whole screen, row 25 included.
    if (row_ < last_row) {
        ++row_;
    } else {
        cells_.scroll_up(1, last_row);
        // Counted like a window scroll, since the window's rows moved up too.
        ++scroll_count_;
    }
}

void ScreenWriter::scroll_window() {
    cells_.scroll_up(1, window_bottom_row);
    ++scroll_count_;
}

void ScreenWriter::draw_function_key_line() {
    // "1" and six blanks of (empty) label and one blank per key; "10" is followed by five.
    cells_.blank_rows(last_row, last_row);
    for (int key = 1; key <= 10; ++key) {
        // Eight columns per key: key 1 stands in column 1, key 2 in 9, key 10 in 73.
        int column = (key - 1) * 8 + 1;
        // Key 10 needs two cells, as '0' + key gives a digit only up to 9.
        if (key == 10) {
            cells_.store(last_row, column, Cell{'1', normal_attribute});
            cells_.store(last_row, column + 1, Cell{'0', normal_attribute});
        } else {
            cells_.store(last_row, column,
                         Cell{static_cast<std::uint8_t>('0' + key), normal_attribute});
        }
    }
}

int ScreenWriter::current_column() const {
    return redirected_ ? output_column_ : column_;
}

}  // namespace console
