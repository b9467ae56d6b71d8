// Row 25's notice line and the board's notice.
#include "program/notice_row.h"

#include <gtest/gtest.h>

#include "console/testing/screen_fixture.h"

namespace program {
namespace {

// Cursor row 9, column 7 is set before the first notice and read back after the second, so a show
// that moved it and did not put it back would be caught.
TEST(NoticeRow, ShowsATextUntilAnotherOrNoneAndLeavesTheCursor) {
    console::testing::ConsoleFixture f;
    NoticeRow notice(f.screen.screen_shown());
    f.screen.set_cursor(9, 7);
    notice.show(f.screen, board_notice_text(797).view());
    EXPECT_EQ(f.row(25), "Board at port 797 does not answer");
    EXPECT_EQ(notice.shown(), "Board at port 797 does not answer");
    notice.show(f.screen, "Log file falling behind");
    // 23 characters replace 33 here, so an exact match also proves that the tail of the longer
    // notice was blanked.
    EXPECT_EQ(f.row(25), "Log file falling behind");
    EXPECT_EQ(f.screen.cursor_row(), 9);
    EXPECT_EQ(f.screen.cursor_column(), 7);
    notice.show(f.screen, "");
    EXPECT_EQ(f.row(25), "");
    EXPECT_EQ(notice.shown(), "");
}

TEST(NoticeRow, LeavesTheFunctionKeyLineAndARedirectedOutputAlone) {
    console::testing::ConsoleFixture f;
    f.screen.show_function_key_line(true);
    const std::string keys = f.row(25);
    NoticeRow notice(f.screen.screen_shown());
    notice.show(f.screen, board_notice_text(769).view());
    EXPECT_EQ(f.row(25), keys);
    // The text never reached the row, so shown() must not claim it: show skips a text the row
    // already holds, and a false record would suppress a later notice.
    EXPECT_EQ(notice.shown(), "");

    console::testing::ConsoleFixture redirected(true, false);
    NoticeRow not_shown(redirected.screen.screen_shown());
    EXPECT_FALSE(not_shown.screen_shown());
    not_shown.show(redirected.screen, board_notice_text(769).view());
    EXPECT_EQ(redirected.streams.output(), "");
    EXPECT_EQ(redirected.row(25), "");
    EXPECT_EQ(not_shown.shown(), "");
}

TEST(BoardNoticeText, EveryDigitOfThePort) {
    // 0 and 65535 are the ends of the port type's range; zero must still print one digit, and five
    // digits make the longest notice, 35 characters of the 80 allowed.
    for (const auto& [port, text] : {std::pair<std::uint16_t, std::string_view>{0, "0"},
                                     {7, "7"},
                                     {769, "769"},
                                     {797, "797"},
                                     {65535, "65535"}}) {
        EXPECT_EQ(board_notice_text(port).view(),
                  "Board at port " + std::string(text) + " does not answer");
    }
}

}  // namespace
}  // namespace program
