// Row 25's notice line and the board's notice.
#include "program/notice_row.h"

namespace program {

NoticeText board_notice_text(std::uint16_t base_port) {
    NoticeText text;
    text.append("Board at port ");
    text.append_decimal(base_port);
    text.append(" does not answer");
    return text;
}

void NoticeRow::show(screen::ScreenWriter& screen, std::string_view text) {
    // Returning here leaves shown_ as it was, so a text held back by the function-key line is
    // still written by a later call.
    if (!screen_shown_ || screen.function_key_line_shown() || text == shown_.view()) {
        return;
    }
    screen.put_status_text(screen::last_row, text);
    // Cleared first because append adds to what is there.
    shown_.clear();
    shown_.append(text);
}

}  // namespace program
