// The terminal view through ncurses.
#include "platform/curses/curses_screen.h"

#define NCURSES_WIDECHAR 1
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>

#include "platform/curses/capability_bytes.h"
#include "platform/curses/ncurses.h"
#include "platform/linux/signal_events.h"
#include "platform/linux/write_all.h"
#include "platform/terminal/pc_glyphs.h"
#include "platform/terminal/terminal_state.h"

namespace curses {

namespace {

bool codeset_is_utf8() {
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// The PC glyphs need UTF-8. A locale left unset (C or POSIX) is taken as C.UTF-8, the usual
// case in containers and under a bare tmux; a locale set to another character set is kept,
// and glyphs beyond ASCII then show as '?'.
bool choose_utf8_locale() {
    std::setlocale(LC_CTYPE, "");
    if (codeset_is_utf8()) {
        return true;
    }
    const char* name = std::setlocale(LC_CTYPE, nullptr);
    if (name != nullptr && (std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0)) {
        if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr && codeset_is_utf8()) {
            return true;
        }
        std::setlocale(LC_CTYPE, name);
    }
    return false;
}

// ncurses queues its start-up strings during newterm, the switch to the alternate screen
// among them, and sends them with its first output. They are flushed into /dev/null instead,
// so the terminal keeps showing the program's screen after the end; the harmless part of
// them is sent again with the first frame.
void discard_startup_output() {
    int terminal_fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (terminal_fd >= 0 && null_fd >= 0 && ::dup2(null_fd, STDOUT_FILENO) >= 0) {
        beep();  // flushes ncurses' output buffer
        ::dup2(terminal_fd, STDOUT_FILENO);
    }
    if (null_fd >= 0) {
        ::close(null_fd);
    }
    if (terminal_fd >= 0) {
        ::close(terminal_fd);
    }
}

}  // namespace

std::unique_ptr<CursesScreen> CursesScreen::open(const char* terminal_type, KeysFromTerminal keys,
                                                 std::string& error_message) {
    std::unique_ptr<CursesScreen> screen(new CursesScreen());
    screen->utf8_ = choose_utf8_locale();
    if (newterm(terminal_type, stdout, stdin) == nullptr) {
        error_message =
            std::string("cannot start the screen on terminal type \"") + terminal_type + "\"";
        return nullptr;
    }
    discard_startup_output();
    // Keys are read by the keyboard queue, never by ncurses; a waiting key must not cut a
    // frame short either.
    typeahead(-1);
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    idlok(stdscr, TRUE);
    leaveok(stdscr, TRUE);
    if (keys == KeysFromTerminal::yes) {
        keypad(stdscr, TRUE);
    }
    // Sent again at the first frame: no insert mode, auto margins, attributes off (the
    // full-screen scroll region is added then, for the size the terminal has by that time).
    screen->first_frame_bytes_ = capability("rmir") + capability("smam") + capability("sgr0");
    screen->cursor_style_capability_ = raw_capability("Ss");
    screen->plan_restore(keys);
    return screen;
}

void CursesScreen::plan_restore(KeysFromTerminal keys) {
    std::string reset = capability("sgr0") + capability("cnorm");
    std::string resume;
    if (!cursor_style_capability_.empty()) {
        reset += capability("Se");
    }
    if (keys == KeysFromTerminal::yes) {
        reset += capability("rmkx");
        resume += capability("smkx");
    }
    std::array<std::string, terminal::restore_rows> row_starts;
    std::string cursor_address = raw_capability("cup");
    for (int row = 0; row < terminal::restore_rows; ++row) {
        row_starts[static_cast<std::size_t>(row)] = with_parameters(cursor_address, row, 0);
    }
    terminal::set_restore_bytes(STDOUT_FILENO, std::move(reset), std::move(resume),
                                std::move(row_starts));
    terminal::set_shown_cells(shown_.data());
}

bool CursesScreen::redraw_pending() const {
    return linux_platform::redraw_requested();
}

void CursesScreen::take_new_size() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        resizeterm(size.ws_row, size.ws_col);
    }
    clearok(curscr, TRUE);
    shown_valid_ = false;
    cursor_visibility_ = -1;  // after a stop the terminal's cursor may not be as ncurses thinks
    cursor_style_shown_ = -1;
}

void CursesScreen::draw_frame(const screen::CellBuffer& cells) {
    if (terminal::terminal_hung_up()) {
        return;  // nobody sees it, and every write would fail
    }
    if (linux_platform::take_redraw_request()) {
        take_new_size();
    }
    if (first_frame_) {
        linux_platform::write_all(
            STDOUT_FILENO,
            with_parameters(raw_capability("csr"), 0, LINES - 1) + first_frame_bytes_);
        clearok(curscr, TRUE);
        first_frame_ = false;
    }
    int rows = std::min(screen::screen_rows, LINES);
    int columns = std::min(screen::screen_columns, COLS);
    if (!cells.cursor_visible()) {
        set_cursor_visibility(0);  // hidden before the cells change, so it never flickers over them
    }
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            screen::Cell cell = cells.at(row + 1, column + 1);
            screen::Cell& shown =
                shown_[static_cast<std::size_t>(row * screen::screen_columns + column)];
            if (!shown_valid_ || shown != cell) {
                draw_cell(row, column, cell);
                shown = cell;
            }
        }
    }
    shown_valid_ = true;
    if (cells.cursor_visible()) {
        int row = std::clamp(cells.cursor_row() - 1, 0, rows - 1);
        int column = std::clamp(cells.cursor_column() - 1, 0, columns - 1);
        leaveok(stdscr, FALSE);
        wmove(stdscr, row, column);
        set_cursor_style(cells.cursor_shape());
    } else {
        leaveok(stdscr, TRUE);
    }
    wnoutrefresh(stdscr);
    doupdate();
    if (cells.cursor_visible()) {
        set_cursor_visibility(cells.cursor_shape() == screen::CursorShape::block ? 2 : 1);
    }
    terminal::note_frame_shown(rows, columns, LINES, cells.console_output_row(),
                               cells.console_output_column());
}

void CursesScreen::draw_cell(int row, int column, screen::Cell cell) {
    char32_t glyph = terminal::pc_glyph(cell.character);
    if (!utf8_ && glyph > 0x7E) {
        glyph = U'?';
    }
    // Every cell has the one attribute of the programs, light grey on black: the terminal's
    // normal colours.
    wchar_t text[2] = {static_cast<wchar_t>(glyph), L'\0'};
    cchar_t drawn{};
    setcchar(&drawn, text, A_NORMAL, 0, nullptr);
    mvwadd_wch(stdscr, row, column, &drawn);  // ERR in the bottom right corner, drawn all the same
}

void CursesScreen::set_cursor_visibility(int visibility) {
    if (visibility == cursor_visibility_) {
        return;
    }
    if (cursor_visibility_ == -1) {
        curs_set(visibility == 0 ? 1
                                 : 0);  // so that the call below is sent, whatever ncurses thinks
    }
    if (curs_set(visibility) == ERR && visibility == 2) {
        curs_set(1);
    }
    cursor_visibility_ = visibility;
}

void CursesScreen::set_cursor_style(screen::CursorShape shape) {
    if (cursor_style_capability_.empty()) {
        return;
    }
    // DECSCUSR styles: 3 blinking underline, 1 blinking block, as the PC's cursor blinks.
    int style = shape == screen::CursorShape::block ? 1 : 3;
    if (style != cursor_style_shown_) {
        linux_platform::write_all(STDOUT_FILENO, with_parameters(cursor_style_capability_, style));
        cursor_style_shown_ = style;
    }
}

void CursesScreen::ring_bell() {
    beep();
}

}  // namespace curses
