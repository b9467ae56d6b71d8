// The 80x25 text screen as plain data: the programs' video memory.
//
// Invariants: rows run 1..25 and columns 1..80; every cell always holds a character byte and an
// attribute byte; generation() grows on every change to a cell or to the hardware cursor, so a
// view can tell cheaply whether anything is left to draw. The buffer knows nothing of terminals.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace screen {

inline constexpr int screen_columns = 80;
inline constexpr int screen_rows = 25;
inline constexpr std::uint8_t normal_attribute = 7;  // light grey on black

struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = normal_attribute;
    friend constexpr bool operator==(Cell, Cell) = default;
};

inline constexpr Cell blank_cell{' ', normal_attribute};

// Underline in overwrite mode, a block over the lower half of the cell in insert mode.
enum class CursorShape { underline, block };

class CellBuffer {
  public:
    CellBuffer() { cells_.fill(blank_cell); }

    const Cell& at(int row, int column) const { return cells_[index(row, column)]; }
    void store(int row, int column, Cell cell) {
        cells_[index(row, column)] = cell;
        ++generation_;
    }
    // Blanks rows first_row..last_row (inclusive), all columns.
    void blank_rows(int first_row, int last_row, Cell blank = blank_cell);
    // Moves rows first_row+1..last_row up by one and blanks last_row.
    void scroll_up(int first_row, int last_row, Cell blank = blank_cell);

    // The display's own cursor, hidden except while the line editor waits for a key.
    int cursor_row() const { return cursor_row_; }
    int cursor_column() const { return cursor_column_; }
    bool cursor_visible() const { return cursor_visible_; }
    CursorShape cursor_shape() const { return cursor_shape_; }
    void place_cursor(int row, int column);
    void show_cursor(CursorShape shape);
    void hide_cursor();

    // Where the console output (the error and break stops' lines) left its cursor; row 0 until
    // it writes. Those lines scroll the screen as a teletype does, so the end leaves the
    // terminal's cursor there rather than below the text.
    int console_output_row() const { return console_output_row_; }
    int console_output_column() const { return console_output_column_; }
    void note_console_output_cursor(int row, int column);

    std::uint64_t generation() const { return generation_; }

    // One row as text, for tests and for the plain copy of the screen; allocates.
    std::string row_text(int row) const;

  private:
    static constexpr int index(int row, int column) {
        return (row - 1) * screen_columns + (column - 1);
    }
    std::array<Cell, screen_columns * screen_rows> cells_{};
    int cursor_row_ = 1;
    int cursor_column_ = 1;
    bool cursor_visible_ = false;
    CursorShape cursor_shape_ = CursorShape::underline;
    int console_output_row_ = 0;
    int console_output_column_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace screen
