// The terminal's state as found, the raw mode for the run, and the way back.
#include "platform/terminal/terminal_state.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/linux/write_all.h"
#include "platform/terminal/last_screen_cursor.h"

namespace terminal {

namespace {

// found is what the restore puts back, and running is what resume_terminal sets again after a
// suspension. running counts only once running_known is true.
struct SavedMode {
    int fd = -1;
    termios found{};
    termios running{};
    bool running_known = false;
};

// The plan. The strings are written while starting and only read afterwards; bytes_ready is
// set once they are complete, so a signal during start-up never reads half a string.
struct RestorePlan {
    // Two places, enough for standard input and standard output.
    std::array<SavedMode, 2> modes;
    int mode_count = 0;
    int output_fd = -1;
    std::string reset_bytes;
    std::string resume_bytes;
    // One ready-made string for each row, so that a signal handler only has to pick one and write
    // it, without building a string.
    std::array<std::string, restore_rows> row_starts;
    // Not owned. The cells are read during the restore, so they have to stay valid until then.
    const screen::Cell* shown_cells = nullptr;
    // This flag and those below are volatile sig_atomic_t because the restore and suspend
    // functions are also hooks for signals, which can interrupt the code setting them.
    volatile std::sig_atomic_t bytes_ready = 0;
    volatile std::sig_atomic_t frame_shown = 0;
    volatile std::sig_atomic_t shown_rows = 0;
    volatile std::sig_atomic_t shown_columns = 0;
    volatile std::sig_atomic_t terminal_rows = 0;
    volatile std::sig_atomic_t console_output_row = 0;
    volatile std::sig_atomic_t console_output_column = 0;
    volatile std::sig_atomic_t restored = 0;
    volatile std::sig_atomic_t hung_up = 0;
};

// One for the whole process: a signal handler gets no argument through which it could find
// another.
RestorePlan plan;

// The cursor to the start of the row the prompt belongs on: below the program's text, over no
// status row, or after the stops' last line; past the terminal's last row, by a line feed.
void place_cursor_after_screen() {
    // Without a frame drawn there is no text to place the cursor below, so it stays where the
    // reset bytes left it.
    if (!plan.frame_shown || plan.shown_cells == nullptr || plan.terminal_rows <= 0) {
        return;
    }
    LastScreen screen;
    screen.terminal_rows = plan.terminal_rows;
    screen.lowest_window_text_row =
        lowest_window_text_row(plan.shown_cells, plan.shown_rows, plan.shown_columns);
    screen.console_output_row = plan.console_output_row;
    screen.console_output_column = plan.console_output_column;
    CursorPlacement placement = place_cursor_after_end(screen);
    linux_platform::write_all(plan.output_fd,
                              plan.row_starts[static_cast<std::size_t>(placement.row_start_index)]);
    // On the terminal's last row, the line feed scrolls the screen up to make a free row.
    if (placement.line_feed_after) {
        linux_platform::write_all(plan.output_fd, "\r\n", 2);
    }
}

void put_back_found_state() {
    // This can run inside a signal handler, and the interrupted code may be about to read errno.
    int saved_errno = errno;
    if (plan.bytes_ready && plan.output_fd >= 0) {
        linux_platform::write_all(plan.output_fd, plan.reset_bytes);
        place_cursor_after_screen();
    }
    // Goes backwards, so that when two entries are the same terminal the mode saved first is the
    // one that stays.
    for (int i = plan.mode_count - 1; i >= 0; --i) {
        ::tcsetattr(plan.modes[i].fd, TCSANOW, &plan.modes[i].found);
    }
    errno = saved_errno;
}

}  // namespace

void save_terminal_mode(int fd) {
    // When both places are taken, further descriptors are left out without a report.
    if (plan.mode_count == static_cast<int>(plan.modes.size())) {
        return;
    }
    SavedMode& saved = plan.modes[plan.mode_count];
    // The place is counted only when the mode could be read, so a descriptor that is no terminal
    // leaves no entry.
    if (::tcgetattr(fd, &saved.found) == 0) {
        saved.fd = fd;
        ++plan.mode_count;
    }
}

// Returns 0, or the errno of the call that failed. The output flags are left alone, so line feeds
// written are handled as before.
int enter_raw_mode(int fd) {
    termios mode{};
    if (::tcgetattr(fd, &mode) != 0) {
        return errno;
    }
    // Without ICANON bytes arrive as typed instead of line by line; without ISIG, Ctrl-C and its
    // like arrive as bytes and raise no signal.
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    // With ICRNL off, Enter arrives as 13 and stays distinct from Ctrl-J, which is 10; with IXON
    // off, Ctrl-S and Ctrl-Q become ordinary keys.
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP |
                                           PARMRK | INPCK);
    // A read returns as soon as one byte is there, with no timer of its own.
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    return ::tcsetattr(fd, TCSANOW, &mode) == 0 ? 0 : errno;
}

TypedAhead typed_ahead_at_raw_mode(int fd) {
    TypedAhead typed_ahead;
    int waiting_bytes = 0;
    // To be called after raw mode is set: in line mode the count covers complete lines only, so
    // "797" without Enter would count as 0.
    if (::ioctl(fd, FIONREAD, &waiting_bytes) != 0 || waiting_bytes <= 0) {
        return typed_ahead;
    }
    typed_ahead.bytes = static_cast<std::size_t>(waiting_bytes);
    for (int i = 0; i < plan.mode_count; ++i) {
        // The loop does not stop at a match, so if a descriptor number was saved twice the later
        // entry decides. With no entry the flag keeps its initial value.
        if (plan.modes[i].fd == fd) {
            // Where CR was ignored, no line feed came from it.
            tcflag_t input_flags = plan.modes[i].found.c_iflag;
            typed_ahead.line_feed_is_enter =
                (input_flags & ICRNL) != 0 && (input_flags & IGNCR) == 0;
        }
    }
    return typed_ahead;
}

void note_running_modes() {
    for (int i = 0; i < plan.mode_count; ++i) {
        plan.modes[i].running_known = ::tcgetattr(plan.modes[i].fd, &plan.modes[i].running) == 0;
    }
}

void set_restore_bytes(int output_fd, std::string reset_bytes, std::string resume_bytes,
                       std::array<std::string, restore_rows> row_starts) {
    // Cleared first and set last, so a signal arriving between the assignments finds 0 and writes
    // none of the strings.
    plan.bytes_ready = 0;
    plan.output_fd = output_fd;
    plan.reset_bytes = std::move(reset_bytes);
    plan.resume_bytes = std::move(resume_bytes);
    plan.row_starts = std::move(row_starts);
    plan.bytes_ready = 1;
}

void set_shown_cells(const screen::Cell* cells) {
    plan.shown_cells = cells;
}

void note_frame_shown(int shown_rows, int shown_columns, int terminal_rows, int console_output_row,
                      int console_output_column) {
    plan.console_output_row = console_output_row;
    plan.console_output_column = console_output_column;
    plan.shown_rows = shown_rows;
    plan.shown_columns = shown_columns;
    // Limited to restore_rows, the number of strings in row_starts, so that a taller terminal does
    // not lead to a row without one.
    plan.terminal_rows = terminal_rows < restore_rows ? terminal_rows : restore_rows;
    // Set last, so a signal during the first call does not use numbers that are only partly filled
    // in.
    plan.frame_shown = 1;
}

void restore_terminal() {
    if (plan.restored) {
        return;
    }
    // Set before the work, so a signal that arrives during it does not start a second restore.
    plan.restored = 1;
    put_back_found_state();
}

void note_terminal_hung_up() {
    plan.hung_up = 1;
}

bool terminal_hung_up() {
    return plan.hung_up != 0;
}

// Leaves restored at 0, unlike restore_terminal, so the run can be resumed and the final restore
// still takes place.
void suspend_terminal() {
    if (!plan.restored) {
        put_back_found_state();
    }
}

void resume_terminal() {
    // After the final restore, a late continue signal must not bring raw mode back.
    if (plan.restored) {
        return;
    }
    int saved_errno = errno;
    // Modes whose running state could not be read are left as they are.
    for (int i = 0; i < plan.mode_count; ++i) {
        if (plan.modes[i].running_known) {
            ::tcsetattr(plan.modes[i].fd, TCSANOW, &plan.modes[i].running);
        }
    }
    if (plan.bytes_ready && plan.output_fd >= 0) {
        linux_platform::write_all(plan.output_fd, plan.resume_bytes);
    }
    errno = saved_errno;
}

}  // namespace terminal
