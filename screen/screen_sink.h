// The output sink when standard output is the terminal: everything goes into the screen's cells.
#pragma once

#include "screen/output_sink.h"

namespace screen {

// Passes each output operation on to the TextScreen given with the call and holds no state, so the
// column seen by the fit and zone rules is the screen's own cursor column. Flowing text, line ends
// and teletype text move that cursor, while status text leaves it alone.
class ScreenSink final : public OutputSink {
  public:
    int column(const TextScreen& screen) const override { return screen.cursor_column(); }
    void put_flowing(TextScreen& screen, std::string_view text) override;
    void line_end(TextScreen& screen) override { screen.line_end(); }
    void put_teletype(TextScreen& screen, std::string_view text) override { screen.teletype(text); }
    bool shows_screen() const override { return true; }
    bool put_status_text(TextScreen& screen, int row, std::string_view text) override;
    bool echo_edited_text(TextScreen& screen, int row, int column, std::string_view text,
                          std::size_t blanks_after) override;
    void show_text_cursor(TextScreen& screen, int row, int column, CursorShape shape) override {
        screen.show_text_cursor(row, column, shape);
    }
    void finish_edited_line(TextScreen& screen, std::string_view text, int row,
                            int column) override;
    // No output waits in this sink: each call has already changed the screen when it returns.
    void flush() override {}
};

}  // namespace screen
