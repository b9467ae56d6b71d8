// The end request and its carrying out at safe points.
#include "core/orderly_end.h"

namespace core {

namespace detail {
volatile std::sig_atomic_t end_pending = 0;
}  // namespace detail

namespace {
volatile std::sig_atomic_t requested_signal = 0;
volatile std::sig_atomic_t write_failure_errno = 0;
EndRequestHandler* end_request_handler = nullptr;
bool work_without_terminal = false;
}  // namespace

void request_end_by_signal(int signal_number) {
    if (requested_signal == 0) {
        requested_signal = signal_number;
    }
    // The flag goes up after the number is stored, so a check that sees it set finds a request to
    // read.
    detail::end_pending = 1;
}

void request_end_for_write_failure(int error_number) {
    if (write_failure_errno == 0) {
        // A stored 0 means no failure, so a failure reported with error number 0 is kept as -1 and
        // still counts as a request.
        write_failure_errno = error_number != 0 ? error_number : -1;
    }
    detail::end_pending = 1;
}

EndRequest pending_end_request() {
    return {requested_signal, write_failure_errno};
}

void clear_end_request() {
    requested_signal = 0;
    write_failure_errno = 0;
    detail::end_pending = 0;
}

void install_end_request_handler(EndRequestHandler* handler) {
    end_request_handler = handler;
}

void detail::carry_out_end_request() {
    if (end_request_handler != nullptr) {
        // Nothing is cleared here: if the handler returns, the request stays pending and the next
        // safe point calls it again.
        end_request_handler->end_on_request(pending_end_request());
    }
}

void set_work_without_terminal(bool has_work) {
    work_without_terminal = has_work;
}

bool has_work_without_terminal() {
    return work_without_terminal;
}

}  // namespace core
