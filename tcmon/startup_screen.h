// The monitor's fixed screen: heading, the six labels, "Wait" and the exit hint.
#pragma once

#include "screen/screen_writer.h"

namespace tcmon {

inline constexpr char heading_line[] =
    "       Thermometer 0   Thermometer 1   Thermometer 2   Thermometer 3";

// Clears the screen and draws the fixed texts; the cursor ends on row 23, column 1.
void draw_startup_screen(screen::ScreenWriter& screen);

}  // namespace tcmon
