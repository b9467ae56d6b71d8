// The viewer's entry of the board's base address, asked until it lies in 769 to 797.
#pragma once

#include "console/line_editor.h"
#include "console/screen_writer.h"

namespace adcview {

inline constexpr float lowest_base_address = 769.0f;
inline constexpr float highest_base_address = 797.0f;

// Asks with "Enter ADC (check your manual) " until the number, compared in single precision,
// lies in lowest_base_address..highest_base_address; each refusal writes "769 <= ADC <= 797" on
// its own row and asks again on the next.
float enter_base_address(console::ScreenWriter& screen, console::LineEditor& editor);

}  // namespace adcview
