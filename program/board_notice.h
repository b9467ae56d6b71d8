// The notice on row 25 that the board does not answer, shown while readings fail.
#pragma once

#include <cstdint>

#include "screen/screen_writer.h"
#include "text/short_text.h"

namespace program {

// "Board at port N does not answer".
console::FixedText<48> board_notice_text(std::uint16_t base_port);

// Invariant: shown() is true exactly while row 25 holds the notice.
class BoardNotice {
  public:
    // Shows "Board at port N does not answer" after a pass with a failed reading, and blanks
    // row 25 again after the first pass in which every reading answered. The cursor does not
    // move. Row 25 is left alone while the function-key line holds it, and when the screen is
    // not shown (standard output redirected).
    void update(console::ScreenWriter& screen, bool every_reading_answered,
                std::uint16_t base_port);
    bool shown() const { return shown_; }

  private:
    bool shown_ = false;
};

}  // namespace program
