// The real terminal behind the start-up seam: the Linux terminal platform.
#pragma once

#include "program/terminal_factory.h"

namespace program {

class CursesTerminalFactory final : public TerminalFactory {
  public:
    std::unique_ptr<TerminalSession> start(console::CellBuffer& cells, core::MonotonicClock& clock,
                                           std::string& error_message) override;
};

}  // namespace program
