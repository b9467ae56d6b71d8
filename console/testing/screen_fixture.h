// A screen writer over an in-memory screen with fake streams, keyboard and view, the output sink
// and key source chosen as start-up chooses them, and an error stop that records its message
// and throws, for tests of the console services.
#pragma once

#include <string>
#include <string_view>

#include "console/program_end.h"
#include "console/testing/fakes.h"
#include "core/error_stop.h"
#include "core/testing/manual_clock.h"
#include "keys/keyboard_key_source.h"
#include "keys/redirected_input_key_source.h"
#include "keys/testing/scripted_keyboard.h"
#include "screen/cell_buffer.h"
#include "screen/screen_sink.h"
#include "screen/screen_writer.h"
#include "screen/standard_output_sink.h"
#include "screen/testing/counting_view.h"

namespace console::testing {

class ConsoleFixture {
  public:
    // Each stream is the terminal or redirected, as at start-up.
    explicit ConsoleFixture(bool input_console = true, bool output_console = true,
                            std::string_view program_name = "tcmon")
        : standard_output(streams),
          keyboard_keys(keyboard, view),
          input_keys(streams, view),
          keys(input_console ? static_cast<keys::KeySource&>(keyboard_keys) : input_keys),
          screen(
              cells, view,
              output_console ? static_cast<screen::OutputSink&>(screen_output) : standard_output),
          end(program_name, screen, keys, process,
              input_console && output_console ? FinalWait::for_a_key : FinalWait::none,
              monotonic_clock) {
        core::install_error_stop(&end);
        core::clear_end_request();
        core::install_end_request_handler(&end);
        // The key that ends every final wait, should a test reach one.
        keyboard.answer_every_discard({' ', 57});
    }
    ~ConsoleFixture() {
        core::install_error_stop(nullptr);
        core::install_end_request_handler(nullptr);
        core::clear_end_request();
    }
    ConsoleFixture(const ConsoleFixture&) = delete;
    ConsoleFixture& operator=(const ConsoleFixture&) = delete;

    // Row text with trailing blanks removed.
    std::string row(int r) const {
        std::string text = cells.row_text(r);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    screen::CellBuffer cells;
    RecordingStreams streams;
    screen::testing::CountingView view;
    keys::testing::ScriptedKeyboard keyboard;
    ThrowingProcess process;
    screen::ScreenSink screen_output;
    screen::StandardOutputSink standard_output;
    keys::KeyboardKeySource keyboard_keys;
    keys::RedirectedInputKeySource input_keys;
    keys::KeySource& keys;
    core::testing::ManualClock monotonic_clock;
    screen::ScreenWriter screen;
    ProgramEnd end;
};

}  // namespace console::testing
