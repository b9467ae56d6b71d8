// The Linux terminal platform as the terminal session of a run.
#include "platform/curses/curses_terminal_factory.h"

#include "platform/curses/terminal_platform.h"

namespace curses {

std::unique_ptr<program::TerminalSession> CursesTerminalFactory::start(screen::CellBuffer& cells,
                                                                       core::MonotonicClock& clock,
                                                                       std::string& error_message) {
    return curses::TerminalPlatform::start(cells, clock, system_calls_, error_message);
}

}  // namespace curses
