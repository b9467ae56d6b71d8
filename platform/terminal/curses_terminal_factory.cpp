// The Linux terminal platform as a terminal session.
#include "platform/terminal/curses_terminal_factory.h"

#include <utility>

#include "platform/terminal/terminal_platform.h"

namespace program {

namespace {

class PlatformSession final : public TerminalSession {
  public:
    explicit PlatformSession(std::unique_ptr<console::terminal::TerminalPlatform> platform)
        : platform_(std::move(platform)) {}
    console::OutputSink& output() override { return platform_->output(); }
    console::KeySource& keys() override { return platform_->keys(); }
    console::FinalWait final_wait() const override { return platform_->final_wait(); }
    console::Clock& clock() override { return platform_->clock(); }
    console::ViewHooks& view() override { return platform_->view(); }
    console::ProcessControl& process() override { return platform_->process(); }

  private:
    std::unique_ptr<console::terminal::TerminalPlatform> platform_;
};

}  // namespace

std::unique_ptr<TerminalSession> CursesTerminalFactory::start(console::CellBuffer& cells,
                                                              core::MonotonicClock& clock,
                                                              std::string& error_message) {
    auto platform = console::terminal::TerminalPlatform::start(cells, clock, error_message);
    if (!platform) {
        return nullptr;
    }
    return std::make_unique<PlatformSession>(std::move(platform));
}

}  // namespace program
