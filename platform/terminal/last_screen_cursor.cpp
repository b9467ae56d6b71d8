// Where the terminal's cursor stands after the end.
#include "platform/terminal/last_screen_cursor.h"

namespace terminal {

namespace {

// The text window's rows; row 25 below them is a status row (the board notice, the function
// key line) that the prompt must not land on.
constexpr int window_rows = screen::screen_rows - 1;

bool blank(std::uint8_t character) {
    return character == ' ' || character == 0 || character == 255;
}

}  // namespace

CursorPlacement place_cursor_after_end(const LastScreen& screen) {
    int row = 0;
    if (screen.console_output_row > 0) {
        // A line left unfinished (the final wait cut short by a signal) is ended first.
        row = screen.console_output_column <= 1 ? screen.console_output_row
                                                : screen.console_output_row + 1;
    } else if (screen.terminal_rows > screen::screen_rows) {
        row = screen::screen_rows + 1;
    } else {
        row = screen.lowest_window_text_row + 1;
    }
    if (row > screen.terminal_rows) {
        return {screen.terminal_rows - 1, true};
    }
    return {row - 1, false};
}

int lowest_window_text_row(const screen::Cell* cells, int shown_rows, int shown_columns) {
    int rows = shown_rows < window_rows ? shown_rows : window_rows;
    int columns = shown_columns < screen::screen_columns ? shown_columns : screen::screen_columns;
    for (int row = rows; row >= 1; --row) {
        for (int column = 0; column < columns; ++column) {
            if (!blank(cells[(row - 1) * screen::screen_columns + column].character)) {
                return row;
            }
        }
    }
    return 0;
}

}  // namespace terminal
