// The screen service's placing, line-end, scrolling, fit and zone rules.
#include "screen/screen_writer.h"

#include <gtest/gtest.h>

#include "screen/testing/screen_fixture.h"
#include "text/messages.h"

namespace screen {
namespace {

// Checks the writer's rules through ScreenFixture, which joins a real ScreenWriter to either the
// screen's cells or recorded redirected output. Tests place the cursor, write, then compare row
// text, the cursor or the recorded bytes. A fixture built with false selects redirected output,
// whose column is counted apart from the screen's cursor. Error stops arrive as ErrorStopped
// exceptions, so a refused call can be tested.
struct Cursor {
    int row;
    int column;
};

// Reads the screen's cursor, which redirected text does not move.
void expect_cursor(const testing::ScreenFixture& f, Cursor at) {
    EXPECT_EQ(f.screen.cursor_row(), at.row);
    EXPECT_EQ(f.screen.cursor_column(), at.column);
}

TEST(ScreenWriter, LabelFromTextAndNumber) {
    testing::ScreenFixture f;
    f.screen.write_text("TC # ", item_end::none);
    f.screen.write_number(1, item_end::line_end);
    // Five characters of label and three of " 1 " fill columns 1 to 8; the ninth is a blank of the
    // cleared row.
    EXPECT_EQ(f.cells.row_text(1).substr(0, 9), "TC #  1  ");
    expect_cursor(f, {2, 1});
}

// "Press Esc to exit" and a line end from several rows, with "top" in row 1 to see scrolls.
TEST(ScreenWriter, LineEndScrollsOnlyFromRows24And25) {
    struct Case {
        Cursor from;
        int text_row_after;  // where the text stands once the line end is done
        Cursor after;
        bool scrolled;
    };
    const Case cases[] = {
        {{22, 20}, 22, {23, 1}, false},
        {{24, 30}, 23, {24, 1}, true},  // row 24 scrolls at once
        {{25, 1}, 25, {24, 1}, true},   // row 25 scrolls the window and keeps its text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.row);
        testing::ScreenFixture f;
        f.screen.write_text("top", item_end::none);
        f.screen.set_cursor(c.from.row, c.from.column);
        f.screen.write_text("Press Esc to exit", item_end::line_end);
        EXPECT_EQ(
            f.row(c.text_row_after),
            std::string(static_cast<std::size_t>(c.from.column - 1), ' ') + "Press Esc to exit");
        // A scroll pushes "top" out of row 1, so an empty row 1 shows that the window moved.
        EXPECT_EQ(f.row(1), c.scrolled ? "" : "top");
        if (c.text_row_after != c.after.row) {
            EXPECT_EQ(f.row(c.after.row), "");
        }
        expect_cursor(f, c.after);
    }
}

TEST(ScreenWriter, EightyCharactersThenLineEndMoveOneRow) {
    testing::ScreenFixture f;
    f.screen.write_text(std::string(80, 'x'), item_end::none);
    // The full row is not ended yet: the cursor waits in column 81, and the line end that follows
    // moves down one row, not two.
    expect_cursor(f, {1, 81});
    f.screen.line_end();
    expect_cursor(f, {2, 1});
}

TEST(ScreenWriter, TextThatDoesNotFitStartsNextRow) {
    testing::ScreenFixture f;
    f.screen.set_cursor(3, 79);
    // " 5 " has three characters and 78 + 3 = 81 is one too many, so the whole item moves to row 4
    // and leaves the cursor in column 4.
    f.screen.write_number(5, item_end::none);
    EXPECT_EQ(f.row(4), " 5");
    expect_cursor(f, {4, 4});

    f.screen.set_cursor(6, 79);
    // Two characters end exactly in column 80, so this text stays on its row.
    f.screen.write_text("ab", item_end::none);
    EXPECT_EQ(f.cells.row_text(6).substr(78), "ab");
    expect_cursor(f, {6, 81});
}

TEST(ScreenWriter, LongTextFromColumnOneRunsOn) {
    testing::ScreenFixture f;
    f.screen.write_text(std::string(85, 'y'), item_end::none);
    EXPECT_EQ(f.row(1), std::string(80, 'y'));
    EXPECT_EQ(f.row(2), "yyyyy");

    // Redirected, the run breaks at the same columns, from column 1 and from within a line.
    testing::ScreenFixture redirected(false);
    redirected.screen.write_text(std::string(85, 'y'), item_end::line_end);
    redirected.screen.place_text_unfitted(std::string(78, 'a'));
    // After 78 characters there is room for two more, so "bc" completes the line and "d" starts
    // the next; write_text would have moved all three.
    redirected.screen.place_text_unfitted("bcd");
    EXPECT_EQ(redirected.output.output(),
              std::string(80, 'y') + "\r\nyyyyy\r\n" + std::string(78, 'a') + "bc\r\nd");
}

struct ZoneCase {
    int from_column;
    Cursor after;
    int blanks_written;
};

class NextZone : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(NextZone, MovesToNextZoneOrEndsLine) {
    const ZoneCase& c = GetParam();
    testing::ScreenFixture f;
    f.screen.write_text(std::string(80, '.'), item_end::none);  // mark the row to see blanks
    // The 80 dots left the cursor in column 81, so it is brought back to the column under test.
    f.screen.set_cursor(1, c.from_column);
    // Empty text places nothing, so whatever changes comes from the zone rule alone.
    f.screen.write_text("", item_end::next_zone);
    expect_cursor(f, c.after);
    std::string row = f.cells.row_text(1);
    EXPECT_EQ(row.substr(c.from_column - 1, c.blanks_written), std::string(c.blanks_written, ' '));
}

// The cases stand on both sides of the last usable step: column 56 needs one blank to reach 57,
// while from 57 or 70 no further zone fits and the line ends without blanks.
INSTANTIATE_TEST_SUITE_P(Zones, NextZone,
                         ::testing::Values(ZoneCase{25, {1, 29}, 4}, ZoneCase{1, {1, 15}, 14},
                                           ZoneCase{15, {1, 29}, 14}, ZoneCase{56, {1, 57}, 1},
                                           ZoneCase{57, {2, 1}, 0}, ZoneCase{70, {2, 1}, 0}));

TEST(ScreenWriter, SetCursorRange) {
    testing::ScreenFixture f;
    f.screen.set_cursor(25, 80);
    // One character fits in column 80 (79 + 1 = 80), so neither a line end nor a scroll takes it
    // off row 25.
    f.screen.write_text("z", item_end::none);
    EXPECT_EQ(f.cells.at(25, 80).character, 'z');
    // Each place is one step outside the range, on one side at a time.
    for (Cursor bad : {Cursor{0, 1}, Cursor{26, 1}, Cursor{1, 0}, Cursor{1, 81}}) {
        EXPECT_THROW(f.screen.set_cursor(bad.row, bad.column), core::testing::ErrorStopped);
    }
}

// The line editor's last placement may stand after a character in column 80, never beyond.
TEST(ScreenWriter, FinishedEditedLinePlacesTheCursorUpToColumn81) {
    testing::ScreenFixture f;
    for (Cursor good : {Cursor{25, 81}, Cursor{1, 1}, Cursor{24, 80}}) {
        f.screen.finish_edited_line("", good.row, good.column);
        expect_cursor(f, good);
    }
    for (Cursor bad : {Cursor{0, 1}, Cursor{26, 1}, Cursor{1, 0}, Cursor{1, 82}}) {
        EXPECT_THROW(f.screen.finish_edited_line("", bad.row, bad.column),
                     core::testing::ErrorStopped);
    }

    // Redirected output saw no echo: the finished line goes out as placed text, cursor unmoved.
    testing::ScreenFixture redirected(false);
    // Row 30 and column 90 do not exist on the screen, but the redirected sink ignores the place,
    // so there is no stop.
    redirected.screen.finish_edited_line("797", 30, 90);
    EXPECT_EQ(redirected.output.output(), "797");
    expect_cursor(redirected, {1, 1});
}

TEST(ScreenWriter, ClearScreenBlanksRow25AndHomesCursor) {
    testing::ScreenFixture f;
    // Row 25 lies below the scrolling window, so text there shows whether clearing reaches past
    // row 24.
    f.screen.set_cursor(25, 1);
    f.screen.write_text("status", item_end::none);
    f.screen.set_cursor(10, 10);
    f.screen.write_text("text", item_end::none);
    f.screen.clear_screen();
    for (int r = 1; r <= 25; ++r) {
        EXPECT_EQ(f.row(r), "") << "row " << r;
    }
    expect_cursor(f, {1, 1});
}

TEST(ScreenWriter, FormattedFieldHasNoFitRuleAndGrowsOnOverflow) {
    testing::ScreenFixture f;
    f.screen.set_cursor(3, 75);
    // The six-character field fills columns 75 to 80 and the four blanks of the format flow on to
    // row 4, leaving the cursor in column 5.
    f.screen.write_formatted("####.#    ", 23.45f, item_end::none);
    EXPECT_EQ(f.cells.row_text(3).substr(74), "  23.5");
    EXPECT_EQ(f.row(4), "");  // the four blanks ran on into row 4
    expect_cursor(f, {4, 5});

    f.screen.set_cursor(5, 12);
    // 12345.6 needs seven characters where the field has six, so it is written in full behind a
    // "%". With the four blanks that makes 12 characters, from column 12 to a cursor at 24.
    f.screen.write_formatted("####.#    ", 12345.6f, item_end::none);
    EXPECT_EQ(f.cells.row_text(5).substr(11, 12), "%12345.6    ");
    expect_cursor(f, {5, 24});
}

TEST(ScreenWriter, FormatWithoutFieldIsIllegalFunctionCall) {
    testing::ScreenFixture f;
    // Caught by hand instead of with EXPECT_THROW, because the message is compared as well.
    try {
        f.screen.write_formatted("abc", 1.0f, item_end::none);
        ADD_FAILURE() << "no stop";
    } catch (const core::testing::ErrorStopped& stopped) {
        EXPECT_EQ(stopped.message, text::message::illegal_function_call);
    }
}

TEST(ScreenWriter, FunctionKeyLineSurvivesClearAndForbidsRow25) {
    testing::ScreenFixture f;
    f.screen.show_function_key_line(true);
    f.screen.clear_screen();
    std::string row = f.cells.row_text(25);
    EXPECT_EQ(row[0], '1');
    // Index 8 is column 9, the start of the second key's eight columns; index 72 is column 73.
    EXPECT_EQ(row[8], '2');
    EXPECT_EQ(row.substr(72, 2), "10");
    EXPECT_THROW(f.screen.set_cursor(25, 1), core::testing::ErrorStopped);
    f.screen.show_function_key_line(false);
    EXPECT_EQ(f.row(25), "");
}

TEST(ScreenWriter, RedirectedOutputGoesToStdoutWithCrLf) {
    testing::ScreenFixture f(false);
    f.screen.clear_screen();
    f.screen.write_text("TC # ", item_end::none);
    f.screen.write_number(1, item_end::line_end);
    f.screen.set_cursor(22, 20);  // acts on the screen only
    // The output stands at column 1 after the last line end, whatever set_cursor did, so "abc" is
    // followed by 11 blanks to reach column 15.
    f.screen.write_text("abc", item_end::next_zone);
    // The half is expected to round up to 32769, not to the even 32768.
    f.screen.write_formatted("#####", 32768.5f, item_end::line_end);
    EXPECT_EQ(f.output.output(), "TC #  1 \r\nabc" + std::string(11, ' ') + "32769\r\n");
    EXPECT_EQ(f.row(1), "");
}

TEST(ScreenWriter, RedirectedFitRuleCountsOutputColumns) {
    testing::ScreenFixture f(false);
    f.screen.write_text(std::string(78, 'a'), item_end::none);
    // 78 + 3 passes 80, so the text moves down whole, judged by the output's column while the
    // screen's cursor is still in column 1.
    f.screen.write_text("bcd", item_end::none);
    EXPECT_EQ(f.output.output(), std::string(78, 'a') + "\r\nbcd");
}

}  // namespace
}  // namespace screen
