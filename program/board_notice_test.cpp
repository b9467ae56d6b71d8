// The notice on row 25 that the board does not answer.
#include "program/board_notice.h"

#include <gtest/gtest.h>

#include "console/testing/screen_fixture.h"

namespace program {
namespace {

// Runs the notice through its whole cycle on a fixture screen, a failed pass and then an answered
// one, checking row 25, shown() and the cursor after the write.
TEST(BoardNotice, ShownWhileReadingsFailAndBlankedAfter) {
    console::testing::ConsoleFixture f;
    BoardNotice notice;
    // A position away from row 25, so that a cursor moved by writing the notice would show.
    f.screen.set_cursor(9, 7);
    notice.update(f.screen, false, 797);
    EXPECT_EQ(f.row(25), "Board at port 797 does not answer");
    EXPECT_TRUE(notice.shown());
    EXPECT_EQ(f.screen.cursor_row(), 9);
    EXPECT_EQ(f.screen.cursor_column(), 7);
    notice.update(f.screen, true, 797);
    EXPECT_EQ(f.row(25), "");
    EXPECT_FALSE(notice.shown());
}

// A board with notices of its own: its failure notice in place of the port's, its standing
// notice in place of the blank row, each written only when it changes.
TEST(BoardNotice, ABoardsOwnTextStandsInForThePortsNotice) {
    console::testing::ConsoleFixture f;
    BoardNotice notice;
    notice.update(f.screen, false, 797, "comedi0 has 8 analogue inputs");
    EXPECT_EQ(f.row(25), "comedi0 has 8 analogue inputs");
    EXPECT_EQ(notice.shown_text(), "comedi0 has 8 analogue inputs");
    notice.update(f.screen, true, 797, "comedi0 has no digital input");
    EXPECT_EQ(f.row(25), "comedi0 has no digital input");
    EXPECT_TRUE(notice.shown());
    f.screen.put_status_text(console::last_row, "");  // not written again while unchanged
    notice.update(f.screen, true, 797, "comedi0 has no digital input");
    EXPECT_EQ(f.row(25), "");
    notice.update(f.screen, false, 797, "");
    EXPECT_EQ(f.row(25), "Board at port 797 does not answer");
    notice.update(f.screen, true, 797, "");
    EXPECT_FALSE(notice.shown());
}

TEST(BoardNotice, LeavesFunctionKeyLineAndRedirectedOutputAlone) {
    console::testing::ConsoleFixture f;
    f.screen.show_function_key_line(true);
    // Copied before the update, to compare the row with afterwards.
    std::string keys = f.row(25);
    BoardNotice notice;
    notice.update(f.screen, false, 769);
    EXPECT_EQ(f.row(25), keys);
    EXPECT_FALSE(notice.shown());

    console::testing::ConsoleFixture redirected(true, false);
    // The same notice serves again: shown() is still false, so a failed reading is once more a
    // change to be written.
    notice.update(redirected.screen, false, 769);
    EXPECT_EQ(redirected.streams.output(), "");
    EXPECT_EQ(redirected.row(25), "");
    EXPECT_FALSE(notice.shown());
}

}  // namespace
}  // namespace program
