// The Linux terminal platform as the terminal session of a run.
#include "platform/terminal/curses_terminal_factory.h"

#include "platform/terminal/terminal_platform.h"

namespace program {

std::unique_ptr<TerminalSession> CursesTerminalFactory::start(console::CellBuffer& cells,
                                                              core::MonotonicClock& clock,
                                                              std::string& error_message) {
    return console::terminal::TerminalPlatform::start(cells, clock, system_calls_, error_message);
}

}  // namespace program
