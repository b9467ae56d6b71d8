// The terminal's state as the program found it, the raw mode it runs in, and the way back.
//
// Putting the terminal back is planned while starting (the modes found, the reset bytes, the
// cursor placements), so that a signal handler can carry it out with write() and tcsetattr()
// alone: nothing here allocates or locks once the plan is made.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "screen/cell_buffer.h"

namespace terminal {

// Rows 0..restore_rows-1 get a cursor placement in the plan: the row below the last row of
// the screen can be the 26th row of a taller terminal.
inline constexpr int restore_rows = screen::screen_rows + 1;

// Keeps fd's mode as found, to be put back on every way out. Call before anything changes it.
void save_terminal_mode(int fd);

// The mode for the run on fd: bytes one by one as they are typed, no echo, no signal keys
// (the break-checking setting off), no flow control keys, no CR to LF translation. Output
// processing stays as it is. 0, or the errno of the failed tcgetattr or tcsetattr.
int enter_raw_mode(int fd);

// The bytes that already waited on a descriptor when its raw mode was set: they were typed under
// the modes found, which may have turned the Enter key's carriage return into a line feed.
struct TypedAhead {
    std::size_t bytes = 0;            // read first, before anything typed in raw mode
    bool line_feed_is_enter = false;  // the modes found mapped CR to LF
};

// Call right after enter_raw_mode(fd), fd's mode saved before. A count the terminal cannot give
// is 0: nothing is read as typed ahead.
TypedAhead typed_ahead_at_raw_mode(int fd);

// Takes the current modes of the saved descriptors as the ones to take up again after the
// program was stopped and continued.
void note_running_modes();

// The bytes written to output_fd before the modes go back: attributes off, the cursor normal
// and visible, the keypad back to normal. resume_bytes take the keypad up again after a stop.
// row_starts[r] puts the cursor at the start of row r (0 = top).
void set_restore_bytes(int output_fd, std::string reset_bytes, std::string resume_bytes,
                       std::array<std::string, restore_rows> row_starts);

// The view's copy of what the terminal shows (screen_rows x screen_columns cells, row after
// row), read on the way out to place the cursor below the text of the window.
void set_shown_cells(const screen::Cell* cells);
// A frame went to the terminal: how many rows and columns of the screen fit it, its rows, and
// where the frame's console output left its cursor (row 0: none written).
void note_frame_shown(int shown_rows, int shown_columns, int terminal_rows, int console_output_row,
                      int console_output_column);

// The way out: reset bytes (the cursor visible), the cursor to the start of the row the shell's
// prompt belongs on (place_cursor_after_end), the modes as found. Async-signal-safe; does its
// work once, later calls do nothing.
void restore_terminal();

// The terminal hung up (its reads give end of input or EIO): nothing is drawn on it any more.
void note_terminal_hung_up();
bool terminal_hung_up();

// Around a stop (SIGTSTP): the terminal as found while stopped, the run's modes after.
// Async-signal-safe.
void suspend_terminal();
void resume_terminal();

}  // namespace terminal
