// One pass of the viewer's display: channels 0 to 3 as count and voltage, then the digital
// input.
#pragma once

#include "board/handshake.h"
#include "program/notice_row.h"
#include "screen/screen_writer.h"

namespace adcview {

inline constexpr int channels_shown = 4;
inline constexpr int first_channel_row = 5;

// Rows 5 to 8 and 10 as the viewer shows them. A reading that failed shows markers in its count
// and voltage fields; the notice on row 25 says the board does not answer.
void display_pass(board::Handshake& handshake, screen::ScreenWriter& screen,
                  program::NoticeRow& notice);

}  // namespace adcview
