// The text screen under the screen writer: the cells, the text cursor, the scrolling text window
// and teletype placement.
//
// The text cursor is a row 1..25 and a column 1..81; column 81 means the last character went
// into column 80 and its line end has not happened yet. Rows 1..24 are the text window, which
// scrolls; row 25 lies below it. Only the screen writer holds one, and hands it to its output
// sink for each operation, so nothing else changes the screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/cell_buffer.h"
#include "screen/view_hooks.h"

namespace screen {

inline constexpr int window_bottom_row = 24;
inline constexpr int last_row = 25;
inline constexpr int after_last_column = screen_columns + 1;

class TextScreen {
  public:
    TextScreen(CellBuffer& cells, ViewHooks& view) : cells_(cells), view_(view) {}

    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }
    // Counts scrolls, so the line editor can follow text that moved up.
    std::uint64_t scroll_count() const { return scroll_count_; }

    // Rows 1..25, columns 1..81; anything else is a fault of the caller and stops the program
    // with "Illegal function call".
    void place_cursor(int row, int column);
    // Stores the character at the cursor, which moves one column on. The cursor must stand
    // within columns 1..80: a full row is ended first by the caller.
    void put_character(std::uint8_t character) {
        cells_.store(row_, column_, Cell{character, normal_attribute});
        ++column_;
    }
    // Column 1 of the next row; row 24 scrolls the window in place, and from row 25 the cursor
    // goes back into the window first.
    void line_end();
    // The operating system's console output: "\r" to column 1, "\n" down a row (scrolling the
    // whole screen at the bottom, row 25 included), 7 rings the bell, other bytes are placed.
    void teletype(std::string_view text);

    void blank_row(int row) { cells_.blank_rows(row, row); }
    void blank_all() { cells_.blank_rows(1, last_row); }
    // Stores text into one row from column on, cut at column 80; the text cursor stays.
    void put_row_text(int row, int column, std::string_view text);

    // The display's own cursor, shown only while the line editor waits for a key.
    void show_text_cursor(int row, int column, CursorShape shape) {
        cells_.place_cursor(row, column);
        cells_.show_cursor(shape);
    }
    void hide_text_cursor() { cells_.hide_cursor(); }

    void ring_bell() { view_.ring_bell(); }
    void present_now() { view_.present_now(); }

  private:
    void teletype_next_row();

    CellBuffer& cells_;
    ViewHooks& view_;
    int row_ = 1;
    int column_ = 1;
    std::uint64_t scroll_count_ = 0;
};

}  // namespace screen
