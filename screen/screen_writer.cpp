// The screen service: placing, line ends, the fit and zone rules, the function-key line.
#include "screen/screen_writer.h"

#include "core/error_stop.h"
#include "text/messages.h"
#include "text/number_text.h"

namespace screen {

// Applies the programs' placing rules and leaves the output itself to the sink. Items pass through
// a fit test or go unfitted, flow out through the sink, and are closed by finish_item, which
// measures from the column the sink reports. That column is the screen's cursor or the redirected
// line's own count, so the rules hold for both. Clearing, cursor placement and the key line act on
// the screen directly, and the shown flag of the key line decides whether row 25 can be reached.
ScreenWriter::ScreenWriter(CellBuffer& cells, ViewHooks& view, OutputSink& output)
    : screen_(cells, view), output_(output) {}

void ScreenWriter::clear_screen() {
    screen_.blank_all();
    // Blanking took row 25 too, so a key line that is on must be drawn again.
    if (function_key_line_shown_) {
        draw_function_key_line();
    }
    screen_.hide_text_cursor();
    screen_.place_cursor(1, 1);
}

void ScreenWriter::set_cursor(int row, int column) {
    int highest_row = function_key_line_shown_ ? window_bottom_row : last_row;
    // Column 81 is refused here although TextScreen::place_cursor accepts it.
    if (row < 1 || row > highest_row || column < 1 || column > screen_columns) {
        core::stop_on_error(text::message::illegal_function_call);
    }
    screen_.place_cursor(row, column);
}

void ScreenWriter::write_text(std::string_view text, item_end end) {
    int length = static_cast<int>(text.size());
    int column = output_.column(screen_);
    // At column 79 two characters fit (78 + 2 = 80) and three move down. Column 1 is exempt:
    // moving a text longer than a row would only leave an empty row before it.
    if (length > 0 && column != 1 && (column - 1) + length > screen_columns) {
        line_end();
    }
    place_text_unfitted(text);
    finish_item(end);
}

void ScreenWriter::write_number(float value, item_end end) {
    text::ShortText text = text::number_text(value);
    // Added before the fit test, so the blank counts: " 5 " needs three columns.
    text.push_back(' ');
    write_text(text.view(), end);
}

void ScreenWriter::write_formatted(std::string_view format, float value, item_end end) {
    std::optional<text::FormattedValue> formatted = text::format_value(format, value);
    if (!formatted) {
        core::stop_on_error(text::message::illegal_function_call);
    }
    // No fit test is made, so a field may be split between two rows.
    place_text_unfitted(formatted->before_field);
    place_text_unfitted(formatted->field.view());
    place_text_unfitted(formatted->after_field);
    finish_item(end);
}

void ScreenWriter::place_character_flowing(std::uint8_t character) {
    const char byte = static_cast<char>(character);
    output_.put_flowing(screen_, std::string_view(&byte, 1));
}

void ScreenWriter::place_text_unfitted(std::string_view text) {
    output_.put_flowing(screen_, text);
}

void ScreenWriter::line_end() {
    output_.line_end(screen_);
}

void ScreenWriter::finish_item(item_end end) {
    switch (end) {
        case item_end::none:
            return;
        case item_end::line_end:
            line_end();
            return;
        case item_end::next_zone: {
            static constexpr std::string_view blanks = "              ";  // one zone wide
            static_assert(blanks.size() == zone_width);
            int column = output_.column(screen_);
            int blank_count = zone_width - ((column - 1) % zone_width);
            // Only a zone that ends within column 80 is reached: 71 never is.
            if ((column - 1) + blank_count + zone_width <= screen_columns) {
                place_text_unfitted(blanks.substr(0, static_cast<std::size_t>(blank_count)));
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
        screen_.blank_row(last_row);
    }
}

bool ScreenWriter::put_status_text(int row, std::string_view text) {
    return output_.put_status_text(screen_, row, text);
}

void ScreenWriter::write_teletype(std::string_view text) {
    output_.put_teletype(screen_, text);
}

bool ScreenWriter::echo_edited_text(int row, int column, std::string_view text,
                                    std::size_t blanks_after) {
    return output_.echo_edited_text(screen_, row, column, text, blanks_after);
}

void ScreenWriter::finish_edited_line(std::string_view text, int row, int column) {
    output_.finish_edited_line(screen_, text, row, column);
}

void ScreenWriter::show_text_cursor(int row, int column, CursorShape shape) {
    output_.show_text_cursor(screen_, row, column, shape);
}

void ScreenWriter::draw_function_key_line() {
    // "1" and six blanks of (empty) label and one blank per key; "10" is followed by five.
    static constexpr std::string_view key_numbers = "123456789";
    screen_.blank_row(last_row);
    for (int key = 1; key <= 9; ++key) {
        // Each key takes 8 columns: key 2 stands at column 9, key 9 at 65 and "10" at 73.
        screen_.put_row_text(last_row, (key - 1) * 8 + 1,
                             key_numbers.substr(static_cast<std::size_t>(key - 1), 1));
    }
    screen_.put_row_text(last_row, 9 * 8 + 1, "10");
}

}  // namespace screen
