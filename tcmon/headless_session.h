// The session of a headless run behind start-up's terminal seam: no terminal, no keys.
#pragma once

#include "platform/linux/headless_platform.h"
#include "program/terminal_factory.h"

namespace tcmon {

class HeadlessSessionFactory final : public program::TerminalFactory {
  public:
    // The signals' wake pipe is made through system_calls, which outlives the sessions.
    explicit HeadlessSessionFactory(core::SystemCalls& system_calls)
        : system_calls_(system_calls) {}
    std::unique_ptr<program::TerminalSession> start(screen::CellBuffer& cells,
                                                    core::MonotonicClock& clock,
                                                    std::string& error_message) override;
    // The platform of the session started last; nullptr before.
    linux_platform::HeadlessPlatform* platform() const { return platform_; }

  private:
    core::SystemCalls& system_calls_;
    linux_platform::HeadlessPlatform* platform_ = nullptr;
};

}  // namespace tcmon
