// The 80x25 text screen as plain data.
#include "screen/cell_buffer.h"

#include <algorithm>

namespace screen {

// Works on one row-major array, where a row range is the half-open span from its first cell to the
// first cell of the row after it; for row 25 that is 2000, the array's end. Rows are not checked,
// so callers keep them in range.
void CellBuffer::blank_rows(int first_row, int last_row, Cell blank) {
    std::fill(cells_.begin() + index(first_row, 1), cells_.begin() + index(last_row + 1, 1), blank);
    ++generation_;
}

void CellBuffer::scroll_up(int first_row, int last_row, Cell blank) {
    // The target starts before the source, so the forward copy is sound though they overlap. With
    // first_row equal to last_row nothing is copied and the row is just blanked.
    std::copy(cells_.begin() + index(first_row + 1, 1), cells_.begin() + index(last_row + 1, 1),
              cells_.begin() + index(first_row, 1));
    std::fill(cells_.begin() + index(last_row, 1), cells_.begin() + index(last_row + 1, 1), blank);
    ++generation_;
}

void CellBuffer::place_cursor(int row, int column) {
    cursor_row_ = row;
    cursor_column_ = column;
    ++generation_;
}

void CellBuffer::show_cursor(CursorShape shape) {
    cursor_visible_ = true;
    cursor_shape_ = shape;
    ++generation_;
}

void CellBuffer::hide_cursor() {
    // Hiding a hidden cursor leaves the generation alone, so no redraw is prompted.
    if (cursor_visible_) {
        cursor_visible_ = false;
        ++generation_;
    }
}

void CellBuffer::note_console_output_cursor(int row, int column) {
    if (row != console_output_row_ || column != console_output_column_) {
        console_output_row_ = row;
        console_output_column_ = column;
        ++generation_;
    }
}

std::string CellBuffer::row_text(int row) const {
    std::string text;
    text.reserve(screen_columns);
    for (int column = 1; column <= screen_columns; ++column) {
        text.push_back(static_cast<char>(at(row, column).character));
    }
    return text;
}

}  // namespace screen
