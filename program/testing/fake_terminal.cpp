// The fake terminal seam for start-up tests.
#include "program/testing/fake_terminal.h"

namespace program::testing {

std::unique_ptr<TerminalSession> FakeTerminalFactory::start(screen::CellBuffer& cells_to_show,
                                                            core::MonotonicClock& clock_to_use,
                                                            std::string& error_message) {
    // Counted and logged before the failure check, so tests see a failed start as well.
    ++starts;
    clock = &clock_to_use;
    if (event_log_ != nullptr) {
        event_log_->push_back("start terminal");
    }
    if (!start_error.empty()) {
        error_message = start_error;
        return nullptr;
    }
    // Set on success only, along with session. That pointer is taken before ownership passes to
    // the caller and dangles once the caller destroys the session.
    cells = &cells_to_show;
    auto made = std::make_unique<FakeTerminalSession>();
    session = made.get();
    return made;
}

}  // namespace program::testing
