// The signals a run takes, with or without a terminal.
#include "platform/linux/signal_events.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "core/exit_codes.h"
#include "core/orderly_end.h"

namespace linux_platform {

namespace {

volatile std::sig_atomic_t break_pending = 0;
volatile std::sig_atomic_t redraw_pending = 0;
volatile std::sig_atomic_t reopen_pending = 0;
int wake_read_fd = -1;
int wake_write_fd = -1;
// What the handlers do to the terminal; all null in a run without one.
TerminalHooks terminal_hooks;

// Signals that end the program in order, at its next safe point.
constexpr std::array orderly_ending_signals{SIGTERM, SIGHUP, SIGPIPE};
// Signals that end the process by default at once, and crashes. The terminal is put back first.
constexpr std::array immediate_ending_signals{SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
                                              SIGSYS,  SIGSEGV, SIGBUS,  SIGILL,  SIGABRT};
constexpr int max_signal = 65;

struct sigaction previous_actions[max_signal];
bool installed[max_signal] = {};

// A stack of its own for the crash handler, so that a stack overflow still restores.
alignas(16) char crash_stack[64 * 1024];

void wake() {
    char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(wake_write_fd, &byte, 1);
}

void on_interrupt(int) {
    int saved_errno = errno;
    break_pending = 1;
    wake();
    errno = saved_errno;
}

void on_hangup_as_rotation(int) {
    int saved_errno = errno;
    reopen_pending = 1;
    wake();
    errno = saved_errno;
}

void on_resize(int) {
    int saved_errno = errno;
    redraw_pending = 1;
    wake();
    errno = saved_errno;
}

void on_ending_signal(int signal_number) {
    if (terminal_hooks.restore != nullptr) {
        terminal_hooks.restore();
    }
    // The signal goes on to what it did before: the default action (end, core dump) or the
    // handler that was there (a sanitizer's, say). It is blocked here and arrives on return.
    ::sigaction(signal_number, &previous_actions[signal_number], nullptr);
    ::raise(signal_number);
}

void on_orderly_ending_signal(int signal_number) {
    // A broken pipe comes with every write to it; it never insists.
    if (signal_number != SIGPIPE && core::pending_end_request().signal_number != 0) {
        on_ending_signal(signal_number);  // asked again while the end is awaited: at once
        return;
    }
    int saved_errno = errno;
    core::request_end_by_signal(signal_number);
    wake();
    errno = saved_errno;
}

void on_stop(int) {
    int saved_errno = errno;
    if (terminal_hooks.suspend != nullptr) {
        terminal_hooks.suspend();
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    struct sigaction ours {};
    ::sigaction(SIGTSTP, &action, &ours);
    sigset_t stop_set;
    sigemptyset(&stop_set);
    sigaddset(&stop_set, SIGTSTP);
    ::raise(SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &stop_set, nullptr);  // the stop happens here
    // Continued: take the run's modes up again and have the view draw everything anew.
    ::sigaction(SIGTSTP, &ours, nullptr);
    if (terminal_hooks.resume != nullptr) {
        terminal_hooks.resume();
    }
    redraw_pending = 1;
    wake();
    errno = saved_errno;
}

bool install(int signal_number, void (*handler)(int), int flags) {
    struct sigaction found {};
    if (::sigaction(signal_number, nullptr, &found) != 0 || found.sa_handler == SIG_IGN) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    if (::sigaction(signal_number, &action, &previous_actions[signal_number]) != 0) {
        return false;
    }
    installed[signal_number] = true;
    return true;
}

int make_self_pipe(core::SystemCalls& system_calls) {
    if (wake_read_fd >= 0) {
        return 0;
    }
    int read_fd = -1;
    int write_fd = -1;
    if (const int error = system_calls.make_pipe(read_fd, write_fd); error != 0) {
        return error;
    }
    wake_read_fd = read_fd;
    wake_write_fd = write_fd;
    return 0;
}

}  // namespace

void set_terminal_hooks(TerminalHooks hooks) {
    terminal_hooks = hooks;
}

int install_signal_handlers(InterruptMeaning interrupt, core::SystemCalls& system_calls,
                            HangupMeaning hangup) {
    if (const int error = make_self_pipe(system_calls); error != 0) {
        return error;
    }
    stack_t found_stack{};
    if (::sigaltstack(nullptr, &found_stack) == 0 && (found_stack.ss_flags & SS_DISABLE) != 0) {
        stack_t stack{};
        stack.ss_sp = crash_stack;
        stack.ss_size = sizeof crash_stack;
        ::sigaltstack(&stack, nullptr);
    }
    if (interrupt == InterruptMeaning::break_key) {
        install(SIGINT, on_interrupt, SA_RESTART);
    } else {
        install(SIGINT, on_orderly_ending_signal, 0);
    }
    install(SIGWINCH, on_resize, SA_RESTART);
    install(SIGTSTP, on_stop, SA_RESTART);
    // Not restarted: a blocking read of redirected input comes back to look at the request.
    for (int signal_number : orderly_ending_signals) {
        if (signal_number == SIGHUP && hangup == HangupMeaning::reopen_log) {
            install(SIGHUP, on_hangup_as_rotation, SA_RESTART);
        } else {
            install(signal_number, on_orderly_ending_signal, 0);
        }
    }
    for (int signal_number : immediate_ending_signals) {
        install(signal_number, on_ending_signal, SA_ONSTACK);
    }
    return 0;
}

void remove_signal_handlers() {
    for (int signal_number = 1; signal_number < max_signal; ++signal_number) {
        if (installed[signal_number]) {
            ::sigaction(signal_number, &previous_actions[signal_number], nullptr);
            installed[signal_number] = false;
        }
    }
}

void raise_with_default_action(int signal_number) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
    installed[signal_number] = false;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal_number);
    ::_exit(
        core::exit_code::by_signal(signal_number));  // only if the signal could not end the process
}

[[gnu::hot]] int wake_fd() {
    return wake_read_fd;
}

void drain_wake_fd() {
    char bytes[64];
    while (wake_read_fd >= 0 && ::read(wake_read_fd, bytes, sizeof bytes) > 0) {
    }
}

namespace {
std::function<void()> reopen_action;
}  // namespace

void set_reopen_action(std::function<void()> action) {
    reopen_action = std::move(action);
}

void carry_out_reopen_request() {
    if (reopen_action && take_reopen_request()) {
        reopen_action();
    }
}

bool take_reopen_request() {
    if (!reopen_pending) {
        return false;
    }
    reopen_pending = 0;
    return true;
}

bool take_break_request() {
    if (!break_pending) {
        return false;
    }
    break_pending = 0;
    return true;
}

bool redraw_requested() {
    return redraw_pending != 0;
}

bool take_redraw_request() {
    if (!redraw_pending) {
        return false;
    }
    redraw_pending = 0;
    return true;
}

}  // namespace linux_platform
