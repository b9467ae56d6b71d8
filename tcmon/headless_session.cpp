// The session of a headless run.
#include "tcmon/headless_session.h"

#include <cstring>
#include <string>
#include <utility>

namespace tcmon {

namespace {

// Passes each request on to the platform it owns, so the references it hands out hold only as long
// as the session lives.
class HeadlessSession final : public program::TerminalSession {
  public:
    explicit HeadlessSession(std::unique_ptr<linux_platform::HeadlessPlatform> platform)
        : platform_(std::move(platform)) {}
    screen::OutputSink& output() override { return platform_->output(); }
    keys::KeySource& keys() override { return platform_->keys(); }
    // With no keys to read, there is nobody to wait for at the end.
    console::FinalWait final_wait() const override { return console::FinalWait::none; }
    console::Clock& clock() override { return platform_->clock(); }
    screen::ViewHooks& view() override { return platform_->view(); }
    console::ProcessControl& process() override { return platform_->process(); }

  private:
    std::unique_ptr<linux_platform::HeadlessPlatform> platform_;
};

}  // namespace

std::unique_ptr<program::TerminalSession> HeadlessSessionFactory::start(
    screen::CellBuffer&, core::MonotonicClock& clock, std::string& error_message) {
    int error = 0;
    // On failure this yields null and leaves in error the number that strerror turns into text.
    auto platform = linux_platform::HeadlessPlatform::start(clock, system_calls_, error);
    if (!platform) {
        error_message = std::string("cannot set up the signal handlers: ") + std::strerror(error);
        return nullptr;
    }
    // Taken before the move, which empties platform. The factory keeps a pointer without owning
    // it, valid only while the returned session exists.
    platform_ = platform.get();
    return std::make_unique<HeadlessSession>(std::move(platform));
}

}  // namespace tcmon
