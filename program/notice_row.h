// Row 25 as both programs use it: one notice line, apart from the text flow.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/screen_writer.h"
#include "text/short_text.h"

namespace program {

// Row 25 holds at most one line of 80 characters.
using NoticeText = text::FixedText<80>;

// "Board at port N does not answer".
NoticeText board_notice_text(std::uint16_t base_port);

// Invariant: shown() is the text row 25 holds (empty while the row is blank, and always when
// the screen is not shown).
class NoticeRow {
  public:
    // Whether the screen is shown is told once, at start: with standard output redirected the
    // row is never written.
    explicit NoticeRow(bool screen_shown) : screen_shown_(screen_shown) {}

    // Blanks row 25 and puts text on it, when that is not what the row holds already (an empty
    // text leaves the row blank). The cursor does not move, and the row is left alone while
    // the function-key line holds it.
    void show(screen::ScreenWriter& screen, std::string_view text);

    std::string_view shown() const { return shown_.view(); }
    bool screen_shown() const { return screen_shown_; }

  private:
    NoticeText shown_;
    bool screen_shown_;
};

}  // namespace program
