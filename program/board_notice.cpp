// The notice on row 25 that the board does not answer.
#include "program/board_notice.h"

#include "text/short_text.h"

namespace program {

console::FixedText<48> board_notice_text(std::uint16_t base_port) {
    console::FixedText<48> text;
    text.append("Board at port ");
    char digits[6];
    int length = 0;
    for (unsigned value = base_port; value > 0 || length == 0; value /= 10) {
        digits[length++] = static_cast<char>('0' + value % 10);
    }
    while (length > 0) {
        text.push_back(digits[--length]);
    }
    text.append(" does not answer");
    return text;
}

void BoardNotice::update(console::ScreenWriter& screen, bool every_reading_answered,
                         std::uint16_t base_port) {
    if (every_reading_answered == !shown_ || screen.function_key_line_shown()) {
        return;
    }
    console::FixedText<48> text;
    if (!every_reading_answered) {
        text = board_notice_text(base_port);
    }
    if (screen.put_status_text(console::last_row, text.view())) {
        shown_ = !every_reading_answered;
    }
}

}  // namespace program
