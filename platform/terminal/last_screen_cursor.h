// Where the terminal's cursor stands after the end, so that the shell's prompt lands below the
// program's last screen without scrolling it.
//
// Pure arithmetic on plain values: it runs inside the restore, in a signal handler too.
#pragma once

#include "screen/cell_buffer.h"

namespace terminal {

// What the last frame showed, as the restore knows it. Rows count from 1, as on the screen.
struct LastScreen {
    int terminal_rows = 0;  // the terminal's height when the frame was drawn
    // The lowest row of the text window (rows 1 to 24) that shows a character; 0: none does.
    int lowest_window_text_row = 0;
    // Where the console output (the error and break stops' lines) left the cursor; row 0 when
    // none was written. Those lines scroll the screen themselves, so the prompt follows them.
    int console_output_row = 0;
    int console_output_column = 0;
};

// row_start_index: the 0-based row whose start the cursor goes to. line_feed_after: the
// cursor's row lies below the terminal, so the cursor goes to its last row and a line end
// scrolls (a terminal too small for the screen).
struct CursorPlacement {
    int row_start_index = 0;
    bool line_feed_after = false;
    friend constexpr bool operator==(CursorPlacement, CursorPlacement) = default;
};

CursorPlacement place_cursor_after_end(const LastScreen& screen);

// The lowest of rows 1..min(shown_rows, 24) with a character other than a blank among its first
// shown_columns cells; 0 when all are blank. cells: screen_rows x screen_columns, row after row.
int lowest_window_text_row(const screen::Cell* cells, int shown_rows, int shown_columns);

}  // namespace terminal
