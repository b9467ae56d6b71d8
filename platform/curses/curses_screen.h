// The terminal view through ncurses: draws the cell buffer on the terminal at standard output,
// each cell byte as its PC glyph, only the cells that changed since the last frame.
//
// No alternate screen: the programs' last screen stays in the terminal after they end.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/terminal/frame_pacing.h"
#include "screen/cell_buffer.h"

namespace curses {

enum class KeysFromTerminal { yes, no };

class CursesScreen final : public terminal::FrameSink {
  public:
    // Starts ncurses on standard output, a terminal of terminal_type, and plans how the
    // terminal is put back. Draws nothing: the first frame does. With KeysFromTerminal::yes the
    // keypad is switched to transmit mode, so keys arrive as terminfo describes them. On
    // failure: nullptr and the reason in error_message.
    static std::unique_ptr<CursesScreen> open(const char* terminal_type, KeysFromTerminal keys,
                                              std::string& error_message);
    CursesScreen(const CursesScreen&) = delete;
    CursesScreen& operator=(const CursesScreen&) = delete;

    bool redraw_pending() const override;
    void draw_frame(const screen::CellBuffer& cells) override;
    void ring_bell() override;

  private:
    CursesScreen() = default;
    void plan_restore(KeysFromTerminal keys);
    void take_new_size();
    void draw_cell(int row, int column, screen::Cell cell);
    void set_cursor_visibility(int visibility);
    void set_cursor_style(screen::CursorShape shape);

    // What the terminal shows, row after row; valid only where shown_valid_ says so.
    std::array<screen::Cell, screen::screen_rows * screen::screen_columns> shown_{};
    bool shown_valid_ = false;
    bool first_frame_ = true;
    bool utf8_ = false;
    std::string first_frame_bytes_;
    std::string cursor_style_capability_;  // terminfo Ss, where the terminal has it
    int cursor_style_shown_ = -1;
    int cursor_visibility_ = -1;  // as set by curs_set; -1: not known
};

}  // namespace curses
