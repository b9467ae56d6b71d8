// The signals a run takes: the break key (SIGINT), a resize (SIGWINCH), a stop
// (SIGTSTP), and every way the process can be ended from outside or by a crash. SIGFPE is left
// to the real-arithmetic code.
//
// The ending signals SIGTERM and SIGHUP (SIGINT too when it is no break key) and SIGPIPE ask for
// the orderly end at the program's next safe point (core/orderly_end.h), where output is written
// out and the terminal put back before the signal is raised again; a second one while that end
// is asked for acts at once. A crash, and the other signals that end the process, put the
// terminal back in the handler and go on to their previous action.
//
// SIGINT, SIGWINCH and the ending signals set a flag and write a byte into a self-pipe, so a
// blocking wait for a key can poll that pipe and wake up.
#pragma once

#include <functional>

#include "core/system_calls.h"

namespace linux_platform {

// What SIGINT means: the break key, when keys come from the terminal; otherwise an end of the
// program like SIGTERM.
enum class InterruptMeaning { break_key, end_of_program };

// What SIGHUP means: the end of the program, as a hung-up terminal's signal; or, in a run
// without a terminal, the sign that the log was rotated, to be opened again at its path.
enum class HangupMeaning { end_of_program, reopen_log };

// What the handlers do to the terminal when the run has one: put it back before the process
// ends by a signal, and around a stop. Each must be async-signal-safe. A run without a terminal
// sets none, and its handlers then only ask for the end and wake the waits.
struct TerminalHooks {
    void (*restore)() = nullptr;
    void (*suspend)() = nullptr;
    void (*resume)() = nullptr;
};
void set_terminal_hooks(TerminalHooks hooks);

// Installs the handlers (signals found ignored, as under nohup, stay ignored), the self-pipe
// made through system_calls the first time. 0, or the errno of the self-pipe that cannot be
// made (then no handler is installed).
int install_signal_handlers(InterruptMeaning interrupt, core::SystemCalls& system_calls,
                            HangupMeaning hangup = HangupMeaning::end_of_program);
// Puts back the actions found before install_signal_handlers.
void remove_signal_handlers();

// The read end of the self-pipe (-1 before installing); readable after SIGINT or SIGWINCH.
int wake_fd();
void drain_wake_fd();

// Ends the process by signal_number with its default action (status 128 + N), whatever action
// it had: the last step of the orderly end by a signal.
[[noreturn]] void raise_with_default_action(int signal_number);

// True once after one or more SIGHUPs taken as a rotation of the log.
bool take_reopen_request();
// What a rotation's SIGHUP has done, outside the handler: the run's own reopen of its log. It
// is carried out at the wake of the wait the signal interrupts (a pause) and at the run's
// safe points, so the log is looked at without waiting for the pass to end. None by default.
void set_reopen_action(std::function<void()> action);
// Carries out a reopen asked for since the last look through the action; nothing when none
// was asked or no action is set (the request then waits for a later look).
void carry_out_reopen_request();

// True once for each SIGINT taken as the break key.
bool take_break_request();
// Whether the terminal changed size (or came back from a stop) since the view last redrew.
bool redraw_requested();
bool take_redraw_request();

}  // namespace linux_platform
