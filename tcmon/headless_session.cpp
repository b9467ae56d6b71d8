// The session of a headless run.
#include "tcmon/headless_session.h"

#include <utility>

namespace tcmon {

namespace {

class HeadlessSession final : public program::TerminalSession {
  public:
    explicit HeadlessSession(std::unique_ptr<platform::HeadlessPlatform> platform)
        : platform_(std::move(platform)) {}
    console::OutputSink& output() override { return platform_->output(); }
    console::KeySource& keys() override { return platform_->keys(); }
    console::FinalWait final_wait() const override { return console::FinalWait::none; }
    console::Clock& clock() override { return platform_->clock(); }
    console::ViewHooks& view() override { return platform_->view(); }
    console::ProcessControl& process() override { return platform_->process(); }

  private:
    std::unique_ptr<platform::HeadlessPlatform> platform_;
};

}  // namespace

std::unique_ptr<program::TerminalSession> HeadlessSessionFactory::start(
    console::CellBuffer&, core::MonotonicClock& clock, std::string& error_message) {
    auto platform = platform::HeadlessPlatform::start(clock);
    if (!platform) {
        error_message = "cannot set up the signals of the run";
        return nullptr;
    }
    platform_ = platform.get();
    return std::make_unique<HeadlessSession>(std::move(platform));
}

}  // namespace tcmon
