// Editing a line does not touch the heap: every key of the editor works in its fixed buffer.
#include <gtest/gtest.h>

#include <string>

#include "console/testing/screen_fixture.h"
#include "core/testing/allocation_counter.h"
#include "entry/line_editor.h"

namespace entry {
namespace {

TEST(LineEditor, EditingAllocatesNothing) {
    console::testing::ConsoleFixture f;
    LineEditor editor{f.screen, f.keys, f.end};
    f.screen.set_cursor(23, 40);
    // Overlong typing, insert mode, tab, a control character, word moves, deletes, the line's
    // end, Esc, scrolling keys and Enter.
    auto& keyboard = f.keyboard;
    keyboard.type_text(std::string(200, 'a'));
    keyboard.type_extended(keys::scan::home);
    keyboard.type_extended(keys::scan::insert);
    keyboard.type_text("xyz");
    keyboard.type({9, 15});             // tab
    keyboard.type({'T' - 'A' + 1, 0});  // Ctrl-T
    keyboard.type_extended(keys::scan::ctrl_right);
    keyboard.type_text("b");
    keyboard.type_extended(keys::scan::ctrl_left);
    keyboard.type_extended(keys::scan::del);
    keyboard.type({8, 14});  // backspace
    keyboard.type_extended(keys::scan::ctrl_end);
    keyboard.type({27, 1});  // Esc
    keyboard.type_text(std::string(100, 'c'));
    keyboard.type_extended(keys::scan::up);
    keyboard.type({13, 28});  // Enter
    const std::size_t before = core::testing::allocation_count();
    editor.edit_line();
    EXPECT_EQ(core::testing::allocation_count() - before, 0u);
}

}  // namespace
}  // namespace entry
