// The output sink of a run without a screen: nothing of the screen's text goes anywhere, and
// nothing that only a shown screen has is taken.
#pragma once

#include "screen/output_sink.h"

namespace screen {

class NoScreenSink final : public OutputSink {
  public:
    int column(const TextScreen&) const override { return 1; }
    void put_flowing(TextScreen&, std::string_view) override {}
    void line_end(TextScreen&) override {}
    void put_teletype(TextScreen&, std::string_view) override {}
    bool shows_screen() const override { return false; }
    bool put_status_text(TextScreen&, int, std::string_view) override { return false; }
    bool echo_edited_text(TextScreen&, int, int, std::string_view, std::size_t) override {
        return false;
    }
    void show_text_cursor(TextScreen&, int, int, CursorShape) override {}
    void finish_edited_line(TextScreen&, std::string_view, int, int) override {}
    void flush() override {}
};

}  // namespace screen
