// The line editor: editing keys, insert mode, the length limit, grouped redraws, rows and
// scrolling, the text cursor, the function-key line, the break stop and redirected input.
#include "entry/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "console/testing/screen_fixture.h"
#include "keys/testing/scripted_keyboard.h"
#include "text/messages.h"

namespace entry {
namespace {

using console::testing::ConsoleFixture;
using console::testing::ProcessExited;

constexpr keys::Keystroke enter{13, 28};
constexpr keys::Keystroke backspace{8, 14};
constexpr keys::Keystroke tab{9, 15};
constexpr keys::Keystroke esc{27, 1};
constexpr keys::Keystroke ctrl_c{3, 46};
constexpr keys::Keystroke home{0, keys::scan::home};
constexpr keys::Keystroke end{0, keys::scan::end};
constexpr keys::Keystroke left{0, keys::scan::left};
constexpr keys::Keystroke right{0, keys::scan::right};
constexpr keys::Keystroke ins{0, keys::scan::insert};
constexpr keys::Keystroke del{0, keys::scan::del};
constexpr keys::Keystroke up{0, keys::scan::up};
constexpr keys::Keystroke f1{0, keys::scan::f1};
constexpr keys::Keystroke f12{0, keys::scan::f12};
constexpr keys::Keystroke ctrl_left{0, keys::scan::ctrl_left};
constexpr keys::Keystroke ctrl_right{0, keys::scan::ctrl_right};
constexpr keys::Keystroke ctrl_end{0, keys::scan::ctrl_end};
constexpr keys::Keystroke grey_left{224,
                                    keys::scan::left};  // the enhanced keyboard's own arrow key

constexpr keys::Keystroke ctrl(char letter) {
    return {static_cast<std::uint8_t>(letter - 'A' + 1), 0};
}
constexpr keys::Keystroke code(std::uint8_t char_code) {
    return {char_code, 0};
}

// Typed text and single keys, in order.
using Script = std::vector<std::variant<std::string_view, keys::Keystroke>>;

void type(keys::testing::ScriptedKeyboard& keyboard, const Script& script) {
    for (const auto& item : script) {
        if (const auto* text = std::get_if<std::string_view>(&item)) {
            keyboard.type_text(*text);
        } else {
            keyboard.type(std::get<keys::Keystroke>(item));
        }
    }
}

std::string padded(std::string_view text) {
    std::string row(text);
    row.resize(screen::screen_columns, ' ');
    return row;
}

struct EditorFixture : console::testing::ConsoleFixture {
    using console::testing::ConsoleFixture::ConsoleFixture;
    LineEditor editor{screen, keys, end};

    std::string edit(const Script& script) {
        type(keyboard, script);
        keyboard.type(enter);
        return std::string(editor.edit_line());
    }
};

struct EditCase {
    const char* name;
    Script keys;  // Enter follows
    std::string_view text;
    int position;
    int bells = 0;
};

// Starting in row 1, column 1: the line returned, the row as drawn, and the cursor left on
// the character at position by Enter.
TEST(LineEditor, KeysGiveTextAndPosition) {
    const EditCase cases[] = {
        {"overwrite at home", {"12", home, "3"}, "32", 1},
        {"insert at home", {"12", home, ins, "3"}, "312", 1},
        {"home ends insert mode", {"12", ins, home, "3"}, "32", 1},
        {"backspace at start deletes at position", {"12", home, backspace}, "2", 0},
        {"backspace on empty line", {backspace}, "", 0},
        {"backspace before position", {"abc", left, backspace}, "ac", 1},
        {"right at end adds a blank", {"ab", right}, "ab ", 3},
        {"right inside moves", {"ab", home, right, "x"}, "ax", 2},
        {"tab to next stop", {"ab", tab}, "ab      ", 8},
        {"tab at a stop adds eight", {"abcdefgh", tab}, "abcdefgh        ", 16},
        {"tab inserts in insert mode", {"ab", home, ins, tab}, "        ab", 8},
        {"word left", {"one two", ctrl_left}, "one two", 4},
        {"word left twice", {"one two", ctrl_left, ctrl_left}, "one two", 0},
        {"word left over blanks", {"one  ", ctrl_left}, "one  ", 0},
        {"word right from start", {"one two", home, ctrl_right}, "one two", 4},
        {"word right stops at end", {"one two", home, ctrl_right, ctrl_right}, "one two", 7},
        {"word right over punctuation", {"a-b", home, ctrl_right}, "a-b", 2},
        {"left ends insert mode", {"abc", left, left, ins, left, "x"}, "xbc", 1},
        {"backspace keeps insert mode", {"abc", left, ins, backspace, "x"}, "axc", 2},
        {"left stops at 0", {"a", left, left, "b"}, "b", 1},
        {"del at position", {"abc", home, del}, "bc", 0},
        {"del at end does nothing", {"abc", del}, "abc", 3},
        {"del keeps insert mode", {"abc", home, ins, del, "x"}, "xbc", 1},
        {"end", {"abc", home, end, "d"}, "abcd", 4},
        {"ctrl-end deletes to end", {"abcdef", home, right, right, ctrl_end}, "ab", 2},
        {"esc deletes all", {"abc", esc, "d"}, "d", 1},
        {"ins twice is overwrite", {"ab", home, ins, ins, "x"}, "xb", 1},
        {"insert in the middle", {"abc", home, ins, "xy"}, "xyabc", 2},
        {"ctrl-j does nothing but ends insert", {"ab", left, ins, ctrl('J'), "x"}, "ax", 2},
        {"control twins",
         {"one two", ctrl('B'), ctrl('K'), ctrl('F'), ctrl('N'), ctrl(']'), ctrl('R'), "x"},
         "one twxo",
         7},
        {"ctrl-backslash at end", {"a", code(28)}, "a ", 2},
        {"ctrl-e and ctrl-u", {"abc", ctrl('K'), ctrl('E'), "xy", ctrl('U'), "z"}, "z", 1},
        {"ctrl-i is tab", {"a", ctrl('I')}, "a       ", 8},
        {"enhanced keyboard arrow", {"ab", grey_left, "x"}, "ax", 2},
        {"text control codes",
         {code(1), code(4), code(22), code(26), code(255)},
         "\x01\x04\x16\x1a\xff",
         5},
        {"keys with no use ring", {"ab", up, ctrl('G'), ctrl('L'), code(30), code(31)}, "ab", 2, 5},
        {"function keys are silent", {"ab", f1, f12}, "ab", 2},
        {"discarded keys are silent", {"a", code(253), keys::Keystroke{0, 200}, "b"}, "ab", 2},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture f;
        EXPECT_EQ(f.edit(c.keys), c.text);
        EXPECT_EQ(f.cells.row_text(1), padded(c.text));
        EXPECT_EQ(f.screen.cursor_row(), 1);
        EXPECT_EQ(f.screen.cursor_column(), 1 + c.position);
        EXPECT_EQ(f.view.bells, c.bells);
    }
}

TEST(LineEditor, BlanksWhatTheTextNoLongerReaches) {
    EditorFixture f;
    f.edit({"abcdef", home, del, del, end, backspace});
    EXPECT_EQ(f.cells.row_text(1), padded("cde"));  // "ef", then "f", blanked
}

TEST(LineEditor, TheCharacterPastTheLimitRingsAndIsDropped) {
    EditorFixture f;
    const std::string full(longest_line, 'x');
    EXPECT_EQ(f.edit({full, end, "y"}), full);  // End places the 255 before "y" comes
    EXPECT_EQ(f.view.bells, 1);
    EXPECT_EQ(f.edit({full, end, tab}), full);
    EXPECT_EQ(f.view.bells, 2);
}

TEST(LineEditor, TypedAheadCharactersArePlacedInGroupsOfSixteen) {
    EditorFixture f;
    const std::string pasted(longest_line, '7');
    EXPECT_EQ(f.edit({pasted}), pasted);
    EXPECT_EQ(f.editor.redraw_count(), 16u);  // 15 groups of 16 and one of 15

    // A group that would pass the limit is dropped whole: 256 typed ahead keep 240.
    const std::uint64_t before = f.editor.redraw_count();
    EXPECT_EQ(f.edit({pasted + "7"}), std::string(240, '7'));
    EXPECT_EQ(f.editor.redraw_count() - before, 15u);
    EXPECT_EQ(f.view.bells, 1);
}

// Keys that arrive one at a time, each only after the editor waits for it; records what the
// text cursor looked like during each wait.
struct WaitingEditorFixture : EditorFixture {
    struct Seen {
        bool visible;
        screen::CursorShape shape;
        int row;
        int column;
    };
    WaitingEditorFixture() {
        keyboard.set_arrival(keys::testing::ScriptedKeyboard::Arrival::one_per_wait);
        keyboard.on_take([this] {
            seen.push_back({cells.cursor_visible(), cells.cursor_shape(), cells.cursor_row(),
                            cells.cursor_column()});
        });
    }
    std::vector<Seen> seen;
};

TEST(LineEditor, TextCursorShowsOnlyDuringTheWaitShapedByMode) {
    WaitingEditorFixture f;
    f.screen.set_cursor(3, 10);
    type(f.keyboard, {"ab", left, ins, "c", enter});
    EXPECT_EQ(f.editor.edit_line(), "acb");
    EXPECT_FALSE(f.cells.cursor_visible());
    ASSERT_EQ(f.seen.size(), 6u);
    const int columns[] = {10, 11, 12, 11, 11, 12};
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(f.seen[i].visible);
        EXPECT_EQ(f.seen[i].row, 3);
        EXPECT_EQ(f.seen[i].column, columns[i]);
        EXPECT_EQ(f.seen[i].shape,
                  i >= 4 ? screen::CursorShape::block : screen::CursorShape::underline);
    }
    EXPECT_EQ(f.editor.redraw_count(), 3u);  // one per character when nothing waits
    EXPECT_GE(f.view.presents_now, 6);       // the screen is drawn before every wait
}

// A prompt of 32 characters on row 24: the text runs into column 80, scrolls the window, and
// the editor follows it up the screen.
TEST(LineEditor, FollowsTextThatScrollsTheWindow) {
    EditorFixture f;
    f.screen.set_cursor(24, 1);
    f.screen.place_text_unfitted(std::string(32, 'p'));
    const std::string first(48, 'a');
    const std::string second(20, 'b');
    EXPECT_EQ(f.edit({first, second, home, "Z", ctrl_right}), "Z" + first.substr(1) + second);
    EXPECT_EQ(f.screen.scroll_count(), 1u);
    EXPECT_EQ(f.row(23), std::string(32, 'p') + "Z" + first.substr(1));
    EXPECT_EQ(f.row(24), second);
    EXPECT_EQ(f.screen.cursor_row(), 24);  // Ctrl-Right went to the end of the text
    EXPECT_EQ(f.screen.cursor_column(), 21);

    // Shrinking leaves blanks; the cursor after Enter stands on its row, ready for a line end.
    f.screen.set_cursor(24, 1);
    f.screen.place_text_unfitted(std::string(32, 'p'));
    EXPECT_EQ(f.edit({first, second, home, ctrl_end, "short"}), "short");
    EXPECT_EQ(f.row(23), std::string(32, 'p') + "short");
    EXPECT_EQ(f.row(24), "");
    EXPECT_EQ(f.screen.cursor_row(), 23);
    EXPECT_EQ(f.screen.cursor_column(), 38);
}

TEST(LineEditor, TextEndingInColumn80LeavesTheCursorInColumn81) {
    WaitingEditorFixture f;
    for (int row : {5, 24}) {
        SCOPED_TRACE(row);
        f.seen.clear();
        f.screen.set_cursor(row, 79);
        type(f.keyboard, {"ab", enter});
        EXPECT_EQ(f.editor.edit_line(), "ab");
        EXPECT_EQ(f.screen.cursor_row(), row);
        EXPECT_EQ(f.screen.cursor_column(), 81);
        // The text cursor waits where the next character will go; the bottom row has no row
        // below it until a character scrolls the window, so it waits in column 80 there.
        ASSERT_EQ(f.seen.size(), 3u);
        EXPECT_EQ(f.seen[2].row, row == 5 ? 6 : 24);
        EXPECT_EQ(f.seen[2].column, row == 5 ? 1 : 80);
        f.screen.line_end();
        EXPECT_EQ(f.screen.cursor_row(), row == 5 ? 6 : 24);  // no empty row
        EXPECT_EQ(f.screen.scroll_count(), row == 5 ? 0u : 1u);
    }
}

TEST(LineEditor, CtrlTSwitchesTheFunctionKeyLine) {
    EditorFixture f;
    EXPECT_EQ(f.edit({"ab", ctrl('T'), left}), "ab");
    EXPECT_EQ(f.row(25),
              "1       2       3       4       5       6       7       8       9       10");
    EXPECT_EQ(f.row(1), "ab");
    EXPECT_EQ(f.screen.cursor_column(), 2);
    EXPECT_TRUE(f.screen.function_key_line_shown());  // kept after the line

    f.screen.set_cursor(1, 1);
    EXPECT_EQ(f.edit({"cd", ctrl('T')}), "cd");
    EXPECT_EQ(f.row(25), "");
    EXPECT_EQ(f.screen.cursor_column(), 3);
    EXPECT_EQ(f.view.bells, 0);
}

TEST(LineEditor, BreakStopsAfterTheTypedText) {
    for (keys::Keystroke break_key : {ctrl_c, keys::break_keystroke}) {
        EditorFixture f;  // its keyboard answers every discard, as the user answers the wait
        f.screen.set_cursor(2, 5);
        type(f.keyboard, {"1234", home, break_key, "zz"});
        try {
            f.editor.edit_line();
            ADD_FAILURE() << "edit_line returned";
        } catch (const console::testing::ProcessExited& exited) {
            EXPECT_EQ(exited.exit_code, 130);
        }
        EXPECT_EQ(f.row(2), "    1234" + std::string(text::message::break_stop));
        EXPECT_EQ(f.row(3), text::message::hit_any_key);
        ASSERT_FALSE(f.keyboard.discards().empty());
        EXPECT_EQ(f.keyboard.discards().front(), 2u);  // "zz" dropped before "*Break*"
        EXPECT_FALSE(f.keyboard.key_waiting());        // the final wait took its key
    }
}

TEST(LineEditor, ReadsRedirectedStandardInput) {
    EditorFixture f(false, true);
    // The line ends at its line end; bytes that are not printable are dropped.
    f.streams.feed_input("7\x01 9\t7\x7f\xff\r\n");
    EXPECT_EQ(f.editor.edit_line(), "7 97");
    EXPECT_EQ(f.row(1), "7 97");
    // The LF of that CR LF ended no line of its own: the next line is the next text.
    f.screen.set_cursor(2, 1);
    f.streams.feed_input("5\n");
    EXPECT_EQ(f.editor.edit_line(), "5");

    f.screen.set_cursor(3, 1);
    f.streams.feed_input("12");
    try {
        f.editor.edit_line();
        ADD_FAILURE() << "edit_line returned";
    } catch (const console::testing::ProcessExited& exited) {
        EXPECT_EQ(exited.exit_code, 1);
    }
    EXPECT_EQ(f.row(3), "12");
    EXPECT_EQ(f.row(4).substr(0, 38), "Input past end of file in module tcmon");
}

}  // namespace
}  // namespace entry
