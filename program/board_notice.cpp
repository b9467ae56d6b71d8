// The notice on row 25 that the board does not answer.
#include "program/board_notice.h"

#include "text/short_text.h"

namespace program {

console::FixedText<48> board_notice_text(std::uint16_t base_port) {
    // For 65535, the longest case, the whole notice is 35 characters.
    console::FixedText<48> text;
    text.append("Board at port ");
    char digits[6];
    int length = 0;
    // Digits come out last first: 768 is stored as 8, 6, 7 and read backwards below. The length
    // test lets port 0 through once, giving "0".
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
                         std::uint16_t base_port, std::string_view board_text) {
    // Left empty when all answered and the board has no text: writing that blanks the row.
    console::FixedText<80> wanted;
    if (!board_text.empty()) {
        wanted.append(board_text);
    } else if (!every_reading_answered) {
        wanted.append(board_notice_text(base_port).view());
    }
    if (wanted.view() == shown_.view() || screen.function_key_line_shown()) {
        return;
    }
    // A text the screen did not take is not recorded, so the next update tries it again.
    if (screen.put_status_text(console::last_row, wanted.view())) {
        shown_ = wanted;
    }
}

}  // namespace program
