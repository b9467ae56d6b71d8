// Tests of where the cursor stands after the end: below the text, never over row 25.
#include "platform/terminal/last_screen_cursor.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>

namespace terminal {

// Found by GoogleTest next to the type, for readable failures.
void PrintTo(const CursorPlacement& placement, std::ostream* out) {
    *out << "{row index " << placement.row_start_index
         << (placement.line_feed_after ? ", line feed}" : "}");
}

namespace {

// The screen's rows count from 1 and the expected row index from 0, so a prompt on row 23 is
// written as 22.
struct PlacementCase {
    const char* what;
    LastScreen screen;
    CursorPlacement expected;
};

class Placement : public ::testing::TestWithParam<PlacementCase> {};

// Compares the whole placement, row and line feed together, so a right row with a wrong line feed
// still fails.
TEST_P(Placement, PutsThePromptBelowTheText) {
    EXPECT_EQ(place_cursor_after_end(GetParam().screen), GetParam().expected) << GetParam().what;
}

// LastScreen: terminal rows, lowest text row of the window, console output row and column.
INSTANTIATE_TEST_SUITE_P(
    Cases, Placement,
    ::testing::Values(
        PlacementCase{"text down to row 22, row 25 shown: row 23", {25, 22, 0, 0}, {22, false}},
        PlacementCase{"text reaching row 24: row 25, the prompt's line end scrolls",
                      {25, 24, 0, 0},
                      {24, false}},
        PlacementCase{"nothing in the window: row 1", {25, 0, 0, 0}, {0, false}},
        PlacementCase{"taller terminal: row 26 whatever the text", {30, 3, 0, 0}, {25, false}},
        PlacementCase{"26 rows is taller", {26, 24, 0, 0}, {25, false}},
        PlacementCase{"smaller terminal, text above its last row", {20, 10, 0, 0}, {10, false}},
        PlacementCase{"smaller terminal, text on its last row: a line end scrolls",
                      {20, 20, 0, 0},
                      {19, true}},
        PlacementCase{
            "console output ended its line on row 25: stays there", {25, 24, 25, 1}, {24, false}},
        PlacementCase{
            "console output on row 3 of a taller terminal: stays there", {30, 3, 3, 1}, {2, false}},
        PlacementCase{"console output's line unfinished: the next row", {25, 2, 2, 32}, {2, false}},
        PlacementCase{"console output's unfinished line on the last row: a line end scrolls",
                      {25, 24, 25, 32},
                      {24, true}},
        PlacementCase{"console output below a small terminal: a line end scrolls",
                      {20, 20, 25, 1},
                      {19, true}}),
    [](const ::testing::TestParamInfo<PlacementCase>& param_info) {
        // GoogleTest takes only letters, digits and underscores in these names, so the index
        // stands in for the descriptive text, which has spaces and colons.
        return "case" + std::to_string(param_info.index);
    });

// The characters put into the grid stay there, so each expectation depends on all the steps before
// it, and a step added in the middle can change the later results.
TEST(LowestWindowTextRow, SkipsBlanksRow25AndCellsOffTheTerminal) {
    std::array<screen::Cell, screen::screen_rows * screen::screen_columns> cells;
    cells.fill(screen::blank_cell);
    // Row and column count from 1: row 7, column 1 is cell 6 * screen_columns + 0.
    auto put = [&](int row, int column, std::uint8_t character) {
        cells[static_cast<std::size_t>((row - 1) * screen::screen_columns + column - 1)].character =
            character;
    };
    EXPECT_EQ(lowest_window_text_row(cells.data(), 25, 80), 0);
    put(25, 1, 'B');  // the board notice
    put(7, 1, 'T');
    // Both lie below the text on row 7, so if either counted as a character the next result would
    // be 9 or 10.
    put(9, 1, 0);  // NUL and 255 show as blanks
    put(10, 1, 255);
    EXPECT_EQ(lowest_window_text_row(cells.data(), 25, 80), 7);
    put(12, 70, 'x');
    EXPECT_EQ(lowest_window_text_row(cells.data(), 25, 80), 12);
    // With 60 columns the scan covers indexes 0 to 59; the x has index 69, so row 12 counts as
    // blank and row 7 is found.
    EXPECT_EQ(lowest_window_text_row(cells.data(), 25, 60), 7);  // column 70 is not shown
    // A height of 10 starts the scan at row 10, above the x on row 12.
    EXPECT_EQ(lowest_window_text_row(cells.data(), 10, 80), 7);
    // The last cell of the text window, which shows that both bounds of the scan include their
    // end.
    put(24, 80, 'y');
    EXPECT_EQ(lowest_window_text_row(cells.data(), 25, 80), 24);
}

}  // namespace
}  // namespace terminal
