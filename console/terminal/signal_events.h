// The signals the terminal layer takes: the break key (SIGINT), a resize (SIGWINCH), a stop
// (SIGTSTP), and every way the process can be ended from outside or by a crash, after which
// the terminal is put back and the signal goes on to its previous action. SIGFPE is left to
// the real-arithmetic code.
//
// SIGINT and SIGWINCH set a flag and write a byte into a self-pipe, so a blocking wait for a
// key can poll that pipe and wake up.
#pragma once

namespace console::terminal {

// What SIGINT means: the break key, when keys come from the terminal; otherwise an end of the
// program like SIGTERM.
enum class InterruptMeaning { break_key, end_of_program };

// Installs the handlers (signals found ignored, as under nohup, stay ignored). False when the
// self-pipe cannot be made.
bool install_signal_handlers(InterruptMeaning interrupt);
// Puts back the actions found before install_signal_handlers.
void remove_signal_handlers();

// The read end of the self-pipe (-1 before installing); readable after SIGINT or SIGWINCH.
int wake_fd();
void drain_wake_fd();

// True once for each SIGINT taken as the break key.
bool take_break_request();
// Whether the terminal changed size (or came back from a stop) since the view last redrew.
bool redraw_requested();
bool take_redraw_request();

}  // namespace console::terminal
