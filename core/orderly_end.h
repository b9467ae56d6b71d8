// An end of the program asked for where it cannot be carried out (a signal handler, a failed
// write deep in the output) and carried out at the next safe point: a wait of the program (the
// busy-bit wait, a pause, a key wait) or its poll for a key.
//
// The request is two flags a signal handler may set. The program installs the handler that
// carries it out (its program end); without one, as in most unit tests, safe points do nothing.
#pragma once

#include <csignal>

namespace core {

// What is asked for: an end by a signal (raised again at the end, so the parent sees it), or an
// end because redirected output could not be written. A signal outranks a write failure.
struct EndRequest {
    int signal_number = 0;        // 0: none
    int write_failure_errno = 0;  // 0: none
    explicit operator bool() const { return signal_number != 0 || write_failure_errno != 0; }
};

class EndRequestHandler {
  public:
    virtual ~EndRequestHandler() = default;
    // Ends the process; returns only when an end is already under way (the request is then
    // part of that end).
    virtual void end_on_request(EndRequest request) = 0;
};

namespace detail {
extern volatile std::sig_atomic_t end_pending;
void carry_out_end_request();
}  // namespace detail

// Async-signal-safe: asks for the end by signal_number. The first signal asked for is kept.
void request_end_by_signal(int signal_number);
// Asks for the end because standard output failed with error_number (the first is kept).
void request_end_for_write_failure(int error_number);
EndRequest pending_end_request();
// Forgets the request: for tests.
void clear_end_request();

void install_end_request_handler(EndRequestHandler* handler);

// Whether an end is asked for and not carried out yet: for a wait that hands the end back to
// its caller rather than carrying it out itself. Async-signal-safe, a flag test.
inline bool end_pending() {
    return detail::end_pending != 0;
}

// A safe point: carries out a pending request through the installed handler. Costs a flag test
// when none is pending.
inline void honour_end_request() {
    if (detail::end_pending != 0) [[unlikely]] {
        detail::carry_out_end_request();
    }
}

// Whether a run goes on when its terminal hangs up (a record or metrics file to keep writing):
// the terminal's hangup then stops drawing and key reading only. Otherwise the hangup ends the
// run as SIGHUP does. Set once at start; off by default.
void set_work_without_terminal(bool has_work);
bool has_work_without_terminal();

}  // namespace core
