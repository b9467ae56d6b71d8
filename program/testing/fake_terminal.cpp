// The fake terminal seam for start-up tests.
#include "program/testing/fake_terminal.h"

namespace program::testing {

std::unique_ptr<TerminalSession> FakeTerminalFactory::start(console::CellBuffer& cells_to_show,
                                                            std::string& error_message) {
    ++starts;
    if (event_log_ != nullptr) {
        event_log_->push_back("start terminal");
    }
    if (!start_error.empty()) {
        error_message = start_error;
        return nullptr;
    }
    cells = &cells_to_show;
    auto made = std::make_unique<FakeTerminalSession>();
    session = made.get();
    return made;
}

}  // namespace program::testing
