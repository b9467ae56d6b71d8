// Number entry: the prompt, accepted lines, and refusals with the rows they leave.
#include "entry/number_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "console/testing/screen_fixture.h"
#include "text/messages.h"

namespace entry {
namespace {

using console::testing::ConsoleFixture;

// Drives ask_number through a fake keyboard and compares the screen cells, the cursor or the
// redirected output with what the entry should leave. EntryFixture::ask types its lines ahead and
// then asks, so a refused line needs an accepted one after it in the list. The cases run on a new
// fixture each, which keeps row numbers counted from the top.
constexpr std::string_view prompt = "Enter ADC (check your manual) ";
constexpr keys::Keystroke enter{13, 28};

struct EntryFixture : console::testing::ConsoleFixture {
    using console::testing::ConsoleFixture::ConsoleFixture;
    // Built after the base class, whose screen, keys and end it is given.
    LineEditor editor{screen, keys, end};

    // Types each line and Enter after it, then asks.
    float ask(std::initializer_list<std::string_view> lines) {
        for (std::string_view line : lines) {
            keyboard.type_text(line);
            keyboard.type(enter);
        }
        return ask_number(prompt, screen, editor);
    }
};

TEST(AskNumber, AcceptsOneNumberAndNothingElse) {
    struct Case {
        std::string_view line;
        float value;
    };
    // &HFFFF gives -1 because its sixteen bits are taken as a signed number: 65535 - 65536.
    const Case cases[] = {
        {"797", 797},   {"  797  ", 797}, {"7 97", 797},   {"+797", 797},   {"797!", 797},
        {"797#", 797},  {"797%", 797},    {"797&", 797},   {"7.97E2", 797}, {"7.97d2", 797},
        {"&H31D", 797}, {"&h31d", 797},   {"&O1435", 797}, {"&1435", 797},  {"", 0},
        {"    ", 0},    {"&HFFFF", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EntryFixture f;
        EXPECT_EQ(f.ask({c.line}), c.value);
        std::string typed_row = "Enter ADC (check your manual) ? " + std::string(c.line);
        // row_text gives the row at full width, so the expected text is padded with blanks to
        // match.
        typed_row.resize(screen::screen_columns, ' ');
        EXPECT_EQ(f.cells.row_text(1), typed_row);
        EXPECT_EQ(f.screen.cursor_row(), 2);
        EXPECT_EQ(f.screen.cursor_column(), 1);
        EXPECT_EQ(f.row(2), "");
    }
}

TEST(AskNumber, RefusesWithRedoFromStartAndAsksAgain) {
    struct Case {
        std::string_view line;
        std::string_view message;  // empty: only "Redo from start"
    };
    const Case cases[] = {
        {"abc", ""},
        {"797,1", ""},
        {"797x", ""},
        {"797 x", ""},
        {"1E39", text::message::overflow},
        {"1E400", text::message::overflow},
        {"797.5%", text::message::type_mismatch},
        {"40000%", text::message::type_mismatch},
    };
    const std::string asked = "Enter ADC (check your manual) ? ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EntryFixture f;
        EXPECT_EQ(f.ask({c.line, "1"}), 1);
        EXPECT_EQ(f.row(1), asked + std::string(c.line));
        EXPECT_EQ(f.row(2), "");
        // The rows after the empty one depend on the message: "1E39" has Overflow on row 3, the
        // redo text on 4 and the new prompt on 5, while "abc" has them one row higher, without a
        // message.
        int row = 3;
        if (!c.message.empty()) {
            EXPECT_EQ(f.row(row++), c.message);
        }
        EXPECT_EQ(f.row(row++), text::message::redo_from_start);
        EXPECT_EQ(f.row(row++), asked + "1");
        EXPECT_EQ(f.row(row), "");
    }
}

TEST(AskNumber, PromptIsPlacedWithoutTheFitRule) {
    EntryFixture f;
    f.screen.set_cursor(1, 60);
    EXPECT_EQ(f.ask({"5"}), 5);
    // Columns 60 to 80 hold the first 21 of the prompt's 30 characters; the other 9 go on at the
    // start of row 2.
    EXPECT_EQ(f.cells.row_text(1).substr(59), prompt.substr(0, 21));
    EXPECT_EQ(f.row(2), std::string(prompt.substr(21)) + "? 5");
}

TEST(AskNumber, WithOutputRedirectedTheEntryGoesToStandardOutput) {
    EntryFixture f(true, false);
    EXPECT_EQ(f.ask({"79x", "797"}), 797);
    // The first line end closes the typed line and the second makes the refusal's empty row.
    EXPECT_EQ(f.streams.output(),
              "Enter ADC (check your manual) ? 79x\r\n\r\nRedo from start\r\n"
              "Enter ADC (check your manual) ? 797\r\n");
}

}  // namespace
}  // namespace entry
