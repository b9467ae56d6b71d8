// The output sink when standard output is redirected: plain text with CR LF line ends, counted
// in its own column. The screen is not shown then, so what only a shown screen has is dropped.
#pragma once

#include "screen/output_sink.h"
#include "screen/standard_output.h"

namespace screen {

class StandardOutputSink final : public OutputSink {
  public:
    explicit StandardOutputSink(StandardOutput& streams) : streams_(streams) {}

    int column(const TextScreen&) const override { return column_; }
    void put_flowing(TextScreen& screen, std::string_view text) override;
    void line_end(TextScreen& screen) override;
    // As it is: the bytes carry their own line ends and do not move the flow's column.
    void put_teletype(TextScreen&, std::string_view text) override { streams_.write_output(text); }
    bool shows_screen() const override { return false; }
    bool put_status_text(TextScreen&, int, std::string_view) override { return false; }
    bool echo_edited_text(TextScreen&, int, int, std::string_view, std::size_t) override {
        return false;
    }
    void show_text_cursor(TextScreen&, int, int, CursorShape) override {}
    void finish_edited_line(TextScreen& screen, std::string_view text, int, int) override {
        put_flowing(screen, text);
    }
    void flush() override { streams_.flush_output(); }

  private:
    StandardOutput& streams_;
    int column_ = 1;
};

}  // namespace screen
