// The screen service: the one writer through which the programs change the text screen.
//
// The cursor is a row 1..25 and a column 1..81 (see console/text_screen.h). Text goes through
// the output sink chosen at start: into the screen's cells, or, when standard output is
// redirected, to standard output (CR LF line ends), where the fit and zone rules count columns
// from the last line end written; clear_screen and set_cursor still act on the screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/cell_buffer.h"
#include "screen/item_end.h"
#include "screen/output_sink.h"
#include "screen/text_screen.h"
#include "screen/view_hooks.h"

namespace screen {

inline constexpr int zone_width = 14;

class ScreenWriter {
  public:
    ScreenWriter(CellBuffer& cells, ViewHooks& view, OutputSink& output);

    // The five operations of the programs.
    void clear_screen();
    void set_cursor(int row, int column);
    void write_text(std::string_view text, item_end end);
    void write_number(float value, item_end end);
    void write_formatted(std::string_view format, float value, item_end end);

    // The rules underneath, for number entry and the line editor.
    // One character at the output's column, a full line ended first.
    void place_character_flowing(std::uint8_t character);
    // Characters placed flowing one by one, without write_text's rule that moves text which
    // does not fit to the next line.
    void place_text_unfitted(std::string_view text);
    void line_end();
    void finish_item(item_end end);

    int cursor_row() const { return screen_.cursor_row(); }
    int cursor_column() const { return screen_.cursor_column(); }
    // Counts scrolls of the text window, so the line editor can follow text that moved up.
    std::uint64_t scroll_count() const { return screen_.scroll_count(); }

    // The function-key line on row 25 (switched by the line editor's Ctrl-T).
    bool function_key_line_shown() const { return function_key_line_shown_; }
    void show_function_key_line(bool shown);

    // Whether the screen is shown: false when standard output is redirected. Fixed for the run.
    bool screen_shown() const { return output_.shows_screen(); }

    // A status row apart from the text flow: blanks row and puts text on it from column 1, cut
    // at column 80; the cursor stays. False when the screen is not shown (output redirected)
    // and the row was left alone.
    bool put_status_text(int row, std::string_view text);

    // The operating system's console output, used by the error stop and the break stop: bytes
    // placed teletype fashion at the cursor ("\r" to column 1, "\n" down a row, scrolling the
    // whole screen at the bottom, 7 rings the bell), or to redirected standard output.
    void write_teletype(std::string_view text);

    // The line editor's verbs. Places are rows 1..25 and columns 1..81, column 81 standing after
    // a character in column 80; another place stops the program with "Illegal function call".
    // Draws text from (row, column) on as it flows, then blanks_after blanks; false when the
    // screen is not shown and nothing was drawn.
    bool echo_edited_text(int row, int column, std::string_view text, std::size_t blanks_after);
    // The line is done: the cursor goes to (row, column) after the echoed text, or with output
    // redirected the text goes out once as placed characters.
    void finish_edited_line(std::string_view text, int row, int column);
    void show_text_cursor(int row, int column, CursorShape shape);
    void hide_text_cursor() { screen_.hide_text_cursor(); }

    void ring_bell() { screen_.ring_bell(); }
    // Draws the screen now: before a blocking wait and before the error stop's lines.
    void present_now() { screen_.present_now(); }
    // Delivers redirected output held back, before the program ends.
    void flush_output() { output_.flush(); }

  private:
    void draw_function_key_line();

    TextScreen screen_;
    OutputSink& output_;
    bool function_key_line_shown_ = false;
};

}  // namespace screen
