// The screen writer on a cell buffer for tests, or on recorded standard output when it is
// redirected, with the error stop caught.
#pragma once

#include <string>

#include "core/testing/error_stop_catcher.h"
#include "screen/cell_buffer.h"
#include "screen/screen_sink.h"
#include "screen/screen_writer.h"
#include "screen/standard_output_sink.h"
#include "screen/testing/counting_view.h"
#include "screen/testing/recording_output.h"

namespace screen::testing {

class ScreenFixture {
  public:
    explicit ScreenFixture(bool output_console = true)
        : standard_output(output),
          screen(cells, view,
                 output_console ? static_cast<OutputSink&>(screen_output) : standard_output) {}

    // Row text with trailing blanks removed.
    std::string row(int r) const {
        std::string text = cells.row_text(r);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    CellBuffer cells;
    RecordingOutput output;
    CountingView view;
    ScreenSink screen_output;
    StandardOutputSink standard_output;
    ScreenWriter screen;
    core::testing::ErrorStopCatcher stops;
};

}  // namespace screen::testing
