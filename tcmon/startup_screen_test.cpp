// The monitor's start-up screen, cell for cell.
#include "tcmon/startup_screen.h"

#include <gtest/gtest.h>

#include "console/testing/screen_fixture.h"

namespace tcmon {
namespace {

// Draws the start-up screen over leftover text, then compares rows 1 to 25 with the expected
// layout, the raw cells of the first label, the final cursor position and its visibility.
TEST(StartupScreen, MatchesLayout) {
    console::testing::ConsoleFixture f;
    f.screen.set_cursor(10, 10);
    f.screen.write_text("left over from before", screen::item_end::none);
    draw_startup_screen(f.screen);

    // Index 0 stays unused so that the index equals the row number. Rows not assigned below stay
    // empty, so the old text on row 10 must be gone.
    std::string expected[26];
    expected[1] = "       Thermometer 0   Thermometer 1   Thermometer 2   Thermometer 3";
    for (int n = 1; n <= 6; ++n) {
        expected[n + 2] = "TC #  " + std::to_string(n);
    }
    expected[3] += "     Wait";  // "TC #  1 " fills columns 1 to 8; "Wait" starts in column 13
    expected[22] = std::string(19, ' ') + "Press Esc to exit";
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(f.row(row), expected[row]) << "row " << row;
    }
    EXPECT_EQ(f.cells.row_text(3).substr(0, 8), "TC #  1 ");
    EXPECT_EQ(f.screen.cursor_row(), 23);
    EXPECT_EQ(f.screen.cursor_column(), 1);
    EXPECT_FALSE(f.cells.cursor_visible());
}

}  // namespace
}  // namespace tcmon
