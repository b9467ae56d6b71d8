// The screen service: the one writer through which the programs change the text screen.
//
// The cursor is a row 1..25 and a column 1..81; column 81 means the last character went into
// column 80 and its line end has not happened yet. Rows 1..24 are the text window, which
// scrolls; row 25 lies below it. When standard output is redirected, characters and line ends
// go there instead (CR LF line ends) and the fit and zone rules count columns from the last
// line end written; clear_screen and set_cursor still act on the screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/cell_buffer.h"
#include "console/item_end.h"
#include "console/platform.h"

namespace console {

inline constexpr int window_bottom_row = 24;
inline constexpr int last_row = 25;
inline constexpr int zone_width = 14;

class ScreenWriter {
  public:
    ScreenWriter(CellBuffer& cells, StandardStreams& streams, ViewHooks& view);

    // The five operations of the programs.
    void clear_screen();
    void set_cursor(int row, int column);
    void write_text(std::string_view text, item_end end);
    void write_number(float value, item_end end);
    void write_formatted(std::string_view format, float value, item_end end);

    // The rules underneath, for number entry and the line editor.
    void place_character(std::uint8_t character);  // the rule for placing one character
    void place_text(std::string_view text);        // placed one by one, no fit rule
    void line_end();
    void finish_item(item_end end);

    // Moves the cursor without set_cursor's checks, column 81 included: the line editor puts
    // it back on or just after its text, which may end in column 80.
    void move_cursor(int row, int column) {
        row_ = row;
        column_ = column;
    }

    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }
    // Counts scrolls of the text window, so the line editor can follow text that moved up.
    std::uint64_t scroll_count() const { return scroll_count_; }
    bool output_redirected() const { return redirected_; }

    // The function-key line on row 25 (switched by the line editor's Ctrl-T).
    bool function_key_line_shown() const { return function_key_line_shown_; }
    void show_function_key_line(bool shown);

    // Stores text into the cells of one row from column on, cut at column 80; the cursor
    // stays where it is. For the program's own status row, apart from the text flow.
    void put_text_at(int row, int column, std::string_view text);

    // The operating system's console output, used by the error stop and the break stop: bytes
    // placed teletype fashion at the cursor ("\r" to column 1, "\n" down a row, scrolling the
    // whole screen at the bottom, 7 rings the bell), or to redirected standard output.
    void console_output(std::string_view text);

    CellBuffer& cells() { return cells_; }
    ViewHooks& view() { return view_; }

  private:
    void scroll_window();
    void teletype_next_row();
    void draw_function_key_line();
    int current_column() const;  // the column the fit and zone rules count

    CellBuffer& cells_;
    StandardStreams& streams_;
    ViewHooks& view_;
    bool redirected_;
    int row_ = 1;
    int column_ = 1;
    int output_column_ = 1;  // column on redirected standard output
    std::uint64_t scroll_count_ = 0;
    bool function_key_line_shown_ = false;
};

}  // namespace console
