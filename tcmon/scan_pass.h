// One pass over the scanned modules: read every input, show every thermocouple temperature.
#pragma once

#include <array>
#include <optional>

#include "console/screen_writer.h"
#include "program/board_notice.h"
#include "tcmon/channel_measurement.h"
#include "tcmon/monitor_settings.h"

namespace tcmon {

// What the monitor keeps from pass to pass.
// Invariants: readings hold the millivolts of the module processed last, by input number,
// nullopt where that reading failed; the notice stands on row 25 exactly while the last pass
// had a failed reading.
struct ScanState {
    std::array<std::optional<float>, inputs_per_module> readings{};
    program::BoardNotice notice;
};

// Selects channel 0, then for each module reads all its inputs before it converts any and
// writes its six temperatures. A field that depends on a failed reading shows a marker, and
// row 25 says the board does not answer until a pass reads everything again.
void scan_pass(MeasurementContext& context, console::ScreenWriter& screen, ScanState& state);

}  // namespace tcmon
