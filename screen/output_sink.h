// Where the screen writer's output goes, chosen once at start: the screen's cells, or standard
// output when that is redirected. The writer hands the sink its text screen on every call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screen/cell_buffer.h"
#include "screen/text_screen.h"

namespace screen {

class OutputSink {
  public:
    virtual ~OutputSink() = default;

    // The text flow of write_text and its kin.
    // The column the fit and zone rules count: 1 after a line end, 81 after the 80th character.
    virtual int column(const TextScreen& screen) const = 0;
    // The characters one by one at the flow's column; a full line is ended before the next.
    virtual void put_flowing(TextScreen& screen, std::string_view text) = 0;
    virtual void line_end(TextScreen& screen) = 0;
    // The operating system's console output (the error stop's and break stop's lines).
    virtual void put_teletype(TextScreen& screen, std::string_view text) = 0;

    // Whether this is the screen: fixed for the run.
    virtual bool shows_screen() const = 0;

    // What only a shown screen has. Each answers whether the screen took it.
    // Blanks the row and puts text on it from column 1; the text cursor stays.
    virtual bool put_status_text(TextScreen& screen, int row, std::string_view text) = 0;
    // The line editor's text drawn in place as it changes, from (row, column) on, then blanks
    // over what the text no longer reaches.
    virtual bool echo_edited_text(TextScreen& screen, int row, int column, std::string_view text,
                                  std::size_t blanks_after) = 0;
    virtual void show_text_cursor(TextScreen& screen, int row, int column, CursorShape shape) = 0;

    // The edited line is done: on the screen, where it was echoed, the flow goes on from
    // (row, column); on standard output, which saw none of the editing, the text goes out once.
    virtual void finish_edited_line(TextScreen& screen, std::string_view text, int row,
                                    int column) = 0;

    // Delivers what is held back, before the program ends.
    virtual void flush() = 0;
};

}  // namespace screen
