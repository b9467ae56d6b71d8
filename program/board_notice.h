// The notice on row 25 that the board does not answer, shown while readings fail.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/screen_writer.h"
#include "text/short_text.h"

namespace program {

// "Board at port N does not answer".
console::FixedText<48> board_notice_text(std::uint16_t base_port);

// Invariant: shown() is true exactly while row 25 holds a notice, and shown_text() is that
// notice.
class BoardNotice {
  public:
    // Shows "Board at port N does not answer" after a pass with a failed reading, and blanks
    // row 25 again after the first pass in which every reading answered. A board with notices
    // of its own gives board_text (Handshake::board_notice): shown in place of the port's
    // notice after a failed reading, and in place of the blank row after the others. The
    // cursor does not move. Row 25 is left alone while the function-key line holds it, and when
    // the screen is not shown (standard output redirected).
    void update(console::ScreenWriter& screen, bool every_reading_answered, std::uint16_t base_port,
                std::string_view board_text = {});
    bool shown() const { return !shown_.empty(); }
    std::string_view shown_text() const { return shown_.view(); }

  private:
    console::FixedText<80> shown_;
};

}  // namespace program
