// One pass over the scanned modules: read every input, show every thermocouple temperature.
#pragma once

#include <array>
#include <optional>

#include "console/screen_writer.h"
#include "tcmon/channel_measurement.h"
#include "tcmon/monitor_settings.h"

namespace tcmon {

// What the monitor keeps from pass to pass.
// Invariants: readings hold the millivolts of the module processed last, by input number,
// nullopt where that reading failed; notice_shown is true exactly while row 25 shows that the
// board does not answer.
struct ScanState {
    std::array<std::optional<float>, inputs_per_module> readings{};
    bool notice_shown = false;
};

// Selects channel 0, then for each module reads all its inputs before it converts any and
// writes its six temperatures. A field that depends on a failed reading shows a marker, and
// row 25 says the board does not answer until a pass reads everything again.
void scan_pass(MeasurementContext& board, console::ScreenWriter& screen, ScanState& state);

}  // namespace tcmon
