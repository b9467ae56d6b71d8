// The session of a headless run behind start-up's terminal seam: no terminal, no keys.
#pragma once

#include "platform/linux/headless_platform.h"
#include "program/terminal_factory.h"

namespace tcmon {

class HeadlessSessionFactory final : public program::TerminalFactory {
  public:
    std::unique_ptr<program::TerminalSession> start(console::CellBuffer& cells,
                                                    core::MonotonicClock& clock,
                                                    std::string& error_message) override;
    // The platform of the session started last; nullptr before.
    platform::HeadlessPlatform* platform() const { return platform_; }

  private:
    platform::HeadlessPlatform* platform_ = nullptr;
};

}  // namespace tcmon
