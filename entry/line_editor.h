// The line editor: one line of up to 255 characters typed after a prompt, with overwrite and
// insert mode, cursor and word movement, and the break stop.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/program_end.h"
#include "keys/key_source.h"
#include "screen/screen_writer.h"

namespace entry {

inline constexpr std::size_t longest_line = 255;

// Edits one line at the screen cursor. The text is drawn from the cursor's place at the start
// onward, running on into the following rows and scrolling the text window as characters are
// placed; the editor follows it when the window scrolls.
//
// Invariants while editing: position <= length <= longest_line; text[length] is 0; at most
// pending_capacity typed characters wait in pending, not yet in text; drawn_length is how many
// cells from the start the screen holds of the text (blanked when the text shrinks).
class LineEditor final : private keys::LineEntry {
  public:
    LineEditor(screen::ScreenWriter& screen, keys::KeySource& keys, console::ProgramEnd& end);

    // Returns the line when Enter is pressed; the view stays valid until the next call. The
    // screen cursor is left on the row where the text cursor stood, ready for a line end. With
    // Ctrl-C or the break key it ends the program through the break stop and does not return.
    std::string_view edit_line();

    // How many times the text has been redrawn, for checking that typed-ahead characters are
    // placed in groups.
    std::uint64_t redraw_count() const { return redraw_count_; }

    static constexpr std::size_t pending_capacity = 16;

  private:
    enum class Mode { overwrite, insert };

    // What the key source feeds: keystrokes with the waits between them, or typed characters.
    bool take_keystroke(keys::Keystroke key) override;
    void before_key_wait() override;
    void after_key_wait() override;
    void type_character(std::uint8_t character) override;

    std::string_view line_text() const;
    void place(const std::uint8_t* characters, std::size_t count);
    void place_pending();
    void place_blanks(std::size_t count);
    void erase(std::size_t from, std::size_t count);
    void redraw_from(std::size_t first_changed);
    [[noreturn]] void break_stop();

    // Where the screen cursor stands once `count` characters of the text are placed from the
    // start: column 81 after a character in column 80.
    struct ScreenPlace {
        int row;
        int column;
    };
    ScreenPlace place_after(std::size_t count) const;
    ScreenPlace place_of_position() const;
    void show_text_cursor();

    screen::ScreenWriter& screen_;
    keys::KeySource& keys_;
    console::ProgramEnd& end_;

    std::array<std::uint8_t, longest_line + 1> text_{};
    std::size_t length_ = 0;
    std::size_t position_ = 0;
    Mode mode_ = Mode::overwrite;
    std::array<std::uint8_t, pending_capacity> pending_{};
    std::size_t pending_count_ = 0;
    std::size_t drawn_length_ = 0;

    // The text's first cell when editing began, and the scroll count then: the text moves up
    // one row for every scroll since.
    int start_row_ = 1;
    int start_column_ = 1;
    std::uint64_t start_scroll_count_ = 0;

    std::uint64_t redraw_count_ = 0;
};

}  // namespace entry
