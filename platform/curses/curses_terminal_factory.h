// The real terminal behind the start-up seam: the Linux terminal platform.
#pragma once

#include "core/system_calls.h"
#include "program/terminal_factory.h"

namespace curses {

class CursesTerminalFactory final : public program::TerminalFactory {
  public:
    // Which streams are terminals, and TERM, are asked through system_calls, which outlives the
    // factory's sessions.
    explicit CursesTerminalFactory(core::SystemCalls& system_calls) : system_calls_(system_calls) {}
    std::unique_ptr<program::TerminalSession> start(screen::CellBuffer& cells,
                                                    core::MonotonicClock& clock,
                                                    std::string& error_message) override;

  private:
    core::SystemCalls& system_calls_;
};

}  // namespace curses
