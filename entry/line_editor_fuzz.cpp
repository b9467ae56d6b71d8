// Fuzzes the line editor with random keystrokes: insert mode, the function-key line, long
// typed-ahead text and lines that scroll the window. After every line the screen must show
// the returned text where it began, followed up the screen as the window scrolled.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/program_end.h"
#include "console/testing/fakes.h"
#include "core/error_stop.h"
#include "core/testing/manual_clock.h"
#include "entry/line_editor.h"
#include "keys/keyboard_key_source.h"
#include "keys/testing/scripted_keyboard.h"
#include "screen/cell_buffer.h"
#include "screen/screen_sink.h"
#include "screen/screen_writer.h"
#include "screen/testing/counting_view.h"

namespace {

using entry::LineEditor;
using entry::longest_line;
using screen::screen_columns;
using screen::window_bottom_row;

// Any error stop during editing is a fault of the editor.
class TrappingErrorStop final : public core::ErrorStopHandler {
  public:
    [[noreturn]] void stop_on_error(std::string_view, core::ErrorPlace) override {
        __builtin_trap();
    }
};

constexpr keys::Keystroke editing_keys[] = {
    {0, keys::scan::insert},
    {20, 0},
    {0, keys::scan::home},
    {0, keys::scan::end},
    {0, keys::scan::left},
    {0, keys::scan::right},
    {0, keys::scan::del},
    {8, 14},
    {9, 15},
    {0, keys::scan::ctrl_left},
    {0, keys::scan::ctrl_right},
    {0, keys::scan::ctrl_end},
    {27, 1},
    {13, 28},
};
constexpr std::size_t editing_key_count = sizeof(editing_keys) / sizeof(editing_keys[0]);

// Two bytes a keystroke. Ctrl-C and the break key (0, 0) are left out: the break stop ends the run
// after a real pause, and has its own tests.
void type_keys(keys::testing::ScriptedKeyboard& keyboard, const std::uint8_t* data,
               std::size_t size) {
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const std::uint8_t kind = data[i] % 8;
        const std::uint8_t value = data[i + 1];
        switch (kind) {
            case 0:
            case 1:
            case 2:
            case 3:
                keyboard.type({value == 0 || value == 3 ? std::uint8_t{'x'} : value, 0});
                break;
            case 4:
                keyboard.type({0, static_cast<std::uint8_t>(value % 140 + 1)});
                break;
            case 5:
                keyboard.type(editing_keys[value % editing_key_count]);
                break;
            case 6:  // a burst of typed-ahead text
                for (int n = 0; n < value % 64; ++n) {
                    keyboard.type({static_cast<std::uint8_t>('a' + n % 26), 0});
                }
                break;
            default:
                keyboard.type({224, value});
                break;
        }
    }
    keyboard.type({13, 28});
}

// The returned text must stand on the screen from where editing began.
void check_screen(screen::CellBuffer& cells, std::string_view text, int start_row, int start_column,
                  int rows_scrolled) {
    if (text.size() > longest_line) {
        __builtin_trap();
    }
    const int first_row = start_row - rows_scrolled;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const int cell = (start_column - 1) + static_cast<int>(k);
        const int row = first_row + cell / screen_columns;
        const int column = cell % screen_columns + 1;
        if (row < 1 || row > window_bottom_row) {
            __builtin_trap();
        }
        if (cells.at(row, column).character != static_cast<std::uint8_t>(text[k])) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    screen::CellBuffer cells;
    screen::testing::CountingView view;
    keys::testing::ScriptedKeyboard keyboard;
    console::testing::ThrowingProcess process;
    screen::ScreenSink output;
    keys::KeyboardKeySource keys(keyboard, view);
    screen::ScreenWriter screen(cells, view, output);
    core::testing::ManualClock clock;
    console::ProgramEnd end("adcview", screen, keys, process, console::FinalWait::for_a_key, clock);
    TrappingErrorStop error_stop;
    core::install_error_stop(&error_stop);
    LineEditor editor(screen, keys, end);

    // Start anywhere in the window, often near the bottom so that lines scroll.
    screen.set_cursor(data[0] % 2 == 0 ? 24 - data[0] % 6 : 1 + data[0] % 24,
                      1 + data[1] % screen_columns);
    type_keys(keyboard, data + 2, size - 2);

    while (keyboard.key_waiting()) {
        const int start_row = screen.cursor_row();
        const int start_column = screen.cursor_column();
        const std::uint64_t scrolls_before = screen.scroll_count();
        const std::string_view text = editor.edit_line();
        check_screen(cells, text, start_row, start_column,
                     static_cast<int>(screen.scroll_count() - scrolls_before));
        screen.line_end();
    }
    core::install_error_stop(nullptr);
    return 0;
}
