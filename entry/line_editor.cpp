// The line editor: keys to edits of the line, and the redraw of what changed.
#include "entry/line_editor.h"

#include <algorithm>
#include <cstring>

#include "core/error_stop.h"
#include "entry/key_poll.h"
#include "keys/key_text.h"
#include "text/messages.h"

namespace entry {

namespace {

// Turns keystrokes into edits of one fixed buffer and redraws the line from the first changed
// character on. edit_line resets the state and hands the editor to the key source, which calls
// back with keystrokes and the waits between them, or with plain characters. Text from keystrokes
// gathers in pending_ and moves into text_ before a wait or before another command acts, so
// commands work on up-to-date text. Changes to the text pass through place or erase, and both end
// in redraw_from. Screen places are worked out afresh from the starting cell and the scrolls since
// then.
enum class Command {
    type,  // a text character, gathered in pending
    enter,
    backspace,
    delete_character,
    left,
    right,
    word_left,
    word_right,
    home,
    end,
    delete_to_end,
    delete_all,
    tab,
    toggle_insert,
    nothing,
    toggle_function_key_line,
    break_stop,
    silent,  // F1 to F12: no use, no sound
    bell,    // every other key
};

// Whether a key leaves insert mode before it acts.
enum class InsertMode { kept, switched_off };

// take_keystroke applies insert_mode before it runs command, so a key marked switched_off already
// acts in overwrite mode.
struct KeyBinding {
    keys::KeyText key;
    Command command;
    InsertMode insert_mode;
};

// Takes capital letters only: 'A' gives 1 and 'U' gives 85 - 65 + 1 = 21.
constexpr keys::KeyText ctrl(char letter) {
    return keys::KeyText::ordinary(static_cast<std::uint8_t>(letter - 'A' + 1));
}

// The editing keys: the PC key and its control-letter twin side by side.
constexpr KeyBinding key_bindings[] = {
    {keys::KeyText::ordinary(13), Command::enter, InsertMode::switched_off},
    {keys::KeyText::ordinary(8), Command::backspace, InsertMode::kept},
    {keys::KeyText::extended(keys::scan::del), Command::delete_character, InsertMode::kept},
    {keys::KeyText::extended(keys::scan::left), Command::left, InsertMode::switched_off},
    {keys::KeyText::ordinary(29), Command::left, InsertMode::switched_off},  // Ctrl-]
    {keys::KeyText::extended(keys::scan::right), Command::right, InsertMode::switched_off},
    {keys::KeyText::ordinary(28), Command::right, InsertMode::switched_off},  // Ctrl-backslash
    {keys::KeyText::extended(keys::scan::ctrl_left), Command::word_left, InsertMode::switched_off},
    {ctrl('B'), Command::word_left, InsertMode::switched_off},
    {keys::KeyText::extended(keys::scan::ctrl_right), Command::word_right,
     InsertMode::switched_off},
    {ctrl('F'), Command::word_right, InsertMode::switched_off},
    {keys::KeyText::extended(keys::scan::home), Command::home, InsertMode::switched_off},
    {ctrl('K'), Command::home, InsertMode::switched_off},
    {keys::KeyText::extended(keys::scan::end), Command::end, InsertMode::switched_off},
    {ctrl('N'), Command::end, InsertMode::switched_off},
    {keys::KeyText::extended(keys::scan::ctrl_end), Command::delete_to_end,
     InsertMode::switched_off},
    {ctrl('E'), Command::delete_to_end, InsertMode::switched_off},
    {keys::KeyText::ordinary(27), Command::delete_all, InsertMode::switched_off},  // Esc
    {ctrl('U'), Command::delete_all, InsertMode::switched_off},
    {ctrl('I'), Command::tab, InsertMode::kept},
    {keys::KeyText::extended(keys::scan::insert), Command::toggle_insert, InsertMode::kept},
    {ctrl('R'), Command::toggle_insert, InsertMode::kept},
    {ctrl('J'), Command::nothing, InsertMode::switched_off},
    {ctrl('T'), Command::toggle_function_key_line, InsertMode::kept},
    {ctrl('C'), Command::break_stop, InsertMode::switched_off},
};

// Character codes typed into the text as they are: 32 and up (253 never arrives, the key
// reader drops it), and these control codes, shown as their PC glyphs.
constexpr bool is_text_character(std::uint8_t code) {
    // The gaps matter: codes such as 8, 13, 20 and 27 must fail here to reach key_bindings,
    // because binding_for tests for text first.
    return code >= 32 || code == 1 || code == 4 || code == 15 || code == 16 || code == 17 ||
           code == 19 || (code >= 22 && code <= 26);
}

constexpr bool is_function_key(std::uint8_t scan_code) {
    return (scan_code >= keys::scan::f1 && scan_code <= keys::scan::f10) ||
           scan_code == keys::scan::f11 || scan_code == keys::scan::f12;
}

// Looks a key up in order: text, the table, function keys, then the bell. A table entry whose code
// is_text_character accepts would never be found.
KeyBinding binding_for(keys::KeyText key) {
    if (key.size() == 1 && is_text_character(key[0])) {
        return {key, Command::type, InsertMode::kept};
    }
    for (const KeyBinding& binding : key_bindings) {
        if (binding.key == key) {
            return binding;
        }
    }
    // A two-byte key holds its scan code in the second byte.
    if (key.size() == 2 && is_function_key(key[1])) {
        return {key, Command::silent, InsertMode::kept};
    }
    return {key, Command::bell, InsertMode::kept};
}

// Letters and digits of ASCII only; an underscore or a code above 127 separates words.
bool is_word_character(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

constexpr std::size_t tab_width = 8;

}  // namespace

LineEditor::LineEditor(screen::ScreenWriter& screen, keys::KeySource& keys,
                       console::ProgramEnd& end)
    : screen_(screen), keys_(keys), end_(end) {}

std::string_view LineEditor::edit_line() {
    length_ = 0;
    position_ = 0;
    text_[0] = 0;
    mode_ = Mode::overwrite;
    pending_count_ = 0;
    drawn_length_ = 0;
    // Taken before anything is drawn, since place_after measures every later place from this cell
    // and this scroll count.
    start_row_ = screen_.cursor_row();
    start_column_ = screen_.cursor_column();
    start_scroll_count_ = screen_.scroll_count();

    // Runs the whole edit: feed_line calls back into this object until take_keystroke returns
    // false for Enter, or the input ends.
    if (keys_.feed_line(*this) == keys::LineFeedEnd::input_ended) {
        core::stop_on_error(text::message::input_past_end);
    }
    ScreenPlace at = place_of_position();
    screen_.finish_edited_line(line_text(), at.row, at.column);
    return line_text();
}

std::string_view LineEditor::line_text() const {
    return {reinterpret_cast<const char*>(text_.data()), length_};
}

// Places the gathered characters first, so the user sees them during the wait and the cursor is
// shown at the position they lead to.
void LineEditor::before_key_wait() {
    place_pending();
    show_text_cursor();
}

void LineEditor::after_key_wait() {
    screen_.hide_text_cursor();
}

// Bypasses pending_ and the key bindings, so each character is placed at once and even a control
// code would not act as a command.
void LineEditor::type_character(std::uint8_t character) {
    place(&character, 1);
}

// Returns false only for Enter, which ends the line; true asks for more keys.
bool LineEditor::take_keystroke(keys::Keystroke key) {
    KeyBinding binding{};
    if (key == keys::break_keystroke) {
        binding = {keys::KeyText{}, Command::break_stop, InsertMode::switched_off};
    } else if (std::optional<keys::KeyText> text = keys::classify_keystroke(key)) {
        binding = binding_for(*text);
    } else {
        return true;  // what the key poll discards, the editor discards silently
    }

    if (binding.command == Command::type) {
        // A full group is placed to make room: of 40 characters typed ahead, 16, 16 and then 8 are
        // placed.
        if (pending_count_ == pending_capacity) {
            place_pending();
        }
        pending_[pending_count_++] = binding.key[0];
        return true;
    }
    // Must come before the mode changes: after Ins, "3", Home, the "3" still has to be inserted,
    // not overwrite a character.
    place_pending();
    if (binding.insert_mode == InsertMode::switched_off) {
        mode_ = Mode::overwrite;
    }

    switch (binding.command) {
        case Command::type:
            break;
        case Command::enter:
            return false;
        case Command::backspace:
            // At the start of a non-empty line there is nothing to the left, so the character at
            // the position goes instead.
            if (position_ > 0) {
                --position_;
                erase(position_, 1);
            } else if (length_ > 0) {
                erase(0, 1);
            }
            break;
        case Command::delete_character:
            if (position_ < length_) {
                erase(position_, 1);
            }
            break;
        case Command::left:
            position_ -= position_ > 0 ? 1 : 0;
            break;
        case Command::right:
            if (position_ < length_) {
                ++position_;
            } else {
                // Past the end, Right types a blank, which place refuses with a bell when the line
                // is full.
                place_blanks(1);
            }
            break;
        case Command::word_left:
            // Skips separators to the left, then the word itself: in "one two" position 7 goes to
            // 4, and from there over the blank to 0.
            while (position_ > 0 && !is_word_character(text_[position_ - 1])) {
                --position_;
            }
            while (position_ > 0 && is_word_character(text_[position_ - 1])) {
                --position_;
            }
            break;
        case Command::word_right:
            // Leaves the current word, then skips separators, stopping at the next word or the
            // end: in "a-b" position 0 goes to 2.
            while (position_ < length_ && is_word_character(text_[position_])) {
                ++position_;
            }
            while (position_ < length_ && !is_word_character(text_[position_])) {
                ++position_;
            }
            break;
        case Command::home:
            position_ = 0;
            break;
        case Command::end:
            position_ = length_;
            break;
        case Command::delete_to_end:
            erase(position_, length_ - position_);
            break;
        case Command::delete_all:
            position_ = 0;
            erase(0, length_);
            break;
        case Command::tab:
            // Stops count from the start of the text, not the screen's left edge: position 2 gives
            // 6 blanks, position 8 gives 8. In overwrite mode the blanks replace the characters
            // they cross.
            place_blanks(tab_width - position_ % tab_width);
            break;
        case Command::toggle_insert:
            mode_ = mode_ == Mode::insert ? Mode::overwrite : Mode::insert;
            break;
        case Command::nothing:
        case Command::silent:
            break;
        case Command::toggle_function_key_line:
            screen_.show_function_key_line(!screen_.function_key_line_shown());
            break;
        case Command::break_stop:
            // Does not return, so control never runs on into the bell case.
            break_stop();
        case Command::bell:
            screen_.ring_bell();
            break;
    }
    return true;
}

// Places all the characters or none. With 250 characters and the position at the end, a group of
// 16 would make 266, so it is dropped whole with a bell and the text and position stay as they
// were.
void LineEditor::place(const std::uint8_t* characters, std::size_t count) {
    const std::size_t new_length =
        mode_ == Mode::insert ? length_ + count : std::max(length_, position_ + count);
    if (new_length > longest_line) {
        screen_.ring_bell();
        return;
    }
    if (mode_ == Mode::insert) {
        // Opens the gap before the copy below fills it; the ranges can overlap, hence memmove. The
        // length check above keeps the moved tail inside text_.
        std::memmove(&text_[position_ + count], &text_[position_], length_ - position_);
    }
    std::memcpy(&text_[position_], characters, count);
    length_ = new_length;
    text_[length_] = 0;
    // Saved before position_ advances, because the redraw must start at the first character
    // placed.
    const std::size_t first_changed = position_;
    position_ += count;
    redraw_from(first_changed);
}

void LineEditor::place_pending() {
    if (pending_count_ > 0) {
        const std::size_t count = pending_count_;
        // The group leaves pending_ whether or not place accepts it, so a refused group is not
        // tried again.
        pending_count_ = 0;
        place(pending_.data(), count);
    }
}

void LineEditor::place_blanks(std::size_t count) {
    static constexpr std::array<std::uint8_t, tab_width> blanks = {' ', ' ', ' ', ' ',
                                                                   ' ', ' ', ' ', ' '};
    place(blanks.data(), std::min(count, blanks.size()));
}

// Needs from + count <= length_, and leaves position_ to the caller, which must keep it within the
// shortened text.
void LineEditor::erase(std::size_t from, std::size_t count) {
    if (count == 0) {
        return;
    }
    std::memmove(&text_[from], &text_[from + count], length_ - from - count);
    length_ -= count;
    text_[length_] = 0;
    redraw_from(from);
}

void LineEditor::redraw_from(std::size_t first_changed) {
    ScreenPlace at = place_after(first_changed);
    if (at.row < 1 || at.row > screen::last_row) {
        return;  // only a line begun on row 25 can lose track of its rows; never draw outside
    }
    // Cells to clear after the text: 6 drawn and 4 left gives 2 blanks.
    const std::size_t blanks = drawn_length_ > length_ ? drawn_length_ - length_ : 0;
    // drawn_length_ changes only when the echo reports true; otherwise the old count stays, so a
    // later redraw still knows how many cells to blank.
    if (screen_.echo_edited_text(at.row, at.column, line_text().substr(first_changed), blanks)) {
        ++redraw_count_;
        drawn_length_ = length_;
    }
}

// Finishes the line after its last character, not at the position, so the message does not
// overwrite text when the cursor stands further left. Typed-ahead keys are discarded before the
// message and the final wait.
void LineEditor::break_stop() {
    ScreenPlace at = place_after(length_);
    screen_.finish_edited_line(line_text(), at.row, at.column);
    keys_.discard_typed_ahead();
    end_.console_write(text::message::break_stop);
    end_.final_wait_and_end(core::exit_code::break_stop);
}

LineEditor::ScreenPlace LineEditor::place_after(std::size_t count) const {
    // Can drop below 1 when the line's start has scrolled off the top; callers that draw must
    // check the row.
    const int start_row =
        start_row_ - static_cast<int>(screen_.scroll_count() - start_scroll_count_);
    if (count == 0) {
        return {start_row, start_column_};
    }
    // The last character's cell, counted in cells from the start of the start row's screen
    // line; a start in column 81 puts the first character in column 1 of the next row.
    const int last_cell = (start_column_ - 1) + static_cast<int>(count) - 1;
    // The 2 turns a zero-based cell into the one-based column after it. From column 79, two
    // characters end in cell 79, giving column 81 of the same row; a third gives cell 80, column 2
    // of the next row.
    return {start_row + last_cell / screen::screen_columns, last_cell % screen::screen_columns + 2};
}

LineEditor::ScreenPlace LineEditor::place_of_position() const {
    if (position_ < length_) {
        // Goes by the character under the cursor, as place_after(position_) would give column 81
        // of the row above when that character begins a row.
        ScreenPlace after = place_after(position_ + 1);
        return {after.row, after.column - 1};
    }
    return place_after(length_);
}

void LineEditor::show_text_cursor() {
    ScreenPlace at = place_of_position();
    if (at.column > screen::screen_columns) {
        // After a character in column 80: where the next one will go, or the last cell of the
        // window's bottom row, which has no row below it until a character scrolls it up.
        if (at.row < screen::window_bottom_row) {
            ++at.row;
            at.column = 1;
        } else {
            at.column = screen::screen_columns;
        }
    }
    // The row can lie off the screen in the case where redraw_from declines to draw; the cursor
    // still needs a valid row.
    at.row = std::clamp(at.row, 1, screen::last_row);
    screen_.show_text_cursor(
        at.row, at.column,
        mode_ == Mode::insert ? screen::CursorShape::block : screen::CursorShape::underline);
}

}  // namespace entry
