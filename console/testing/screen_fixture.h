// A screen writer over an in-memory screen with fake streams and view, and an error stop that
// records its message and throws, for tests of the console services.
#pragma once

#include <string>
#include <string_view>

#include "console/cell_buffer.h"
#include "console/error_stop.h"
#include "console/program_end.h"
#include "console/screen_writer.h"
#include "console/testing/fakes.h"

namespace console::testing {

class ConsoleFixture {
  public:
    explicit ConsoleFixture(bool input_console = true, bool output_console = true,
                            std::string_view program_name = "tcmon")
        : streams(input_console, output_console),
          screen(cells, streams, view),
          end(program_name, screen, keyboard, streams, process) {
        install_error_stop(&end);
        // The key that ends an error stop's final wait, should a test reach one.
        keyboard.type_after_discard({' ', 57});
    }
    ~ConsoleFixture() { install_error_stop(nullptr); }
    ConsoleFixture(const ConsoleFixture&) = delete;
    ConsoleFixture& operator=(const ConsoleFixture&) = delete;

    // Row text with trailing blanks removed.
    std::string row(int r) const {
        std::string text = cells.row_text(r);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    CellBuffer cells;
    RecordingStreams streams;
    CountingView view;
    ScriptedKeyboard keyboard;
    ThrowingProcess process;
    ScreenWriter screen;
    ProgramEnd end;
};

}  // namespace console::testing
