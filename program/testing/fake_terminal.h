// A fake of the terminal seam for start-up tests: sessions of console fakes, a start that can
// be made to fail, and a note in a shared log of when the terminal was started.
#pragma once

#include <string>
#include <vector>

#include "console/testing/fakes.h"
#include "keys/keyboard_key_source.h"
#include "keys/testing/scripted_keyboard.h"
#include "program/terminal_factory.h"
#include "screen/screen_sink.h"
#include "screen/testing/counting_view.h"

namespace program::testing {

// Both standard streams the terminal: the screen sink and keys from the scripted keyboard.
class FakeTerminalSession final : public TerminalSession {
  public:
    screen::OutputSink& output() override { return output_; }
    keys::KeySource& keys() override { return keys_; }
    console::FinalWait final_wait() const override { return console::FinalWait::for_a_key; }
    console::Clock& clock() override { return clock_; }
    screen::ViewHooks& view() override { return view_; }
    console::ProcessControl& process() override { return process_; }

    keys::testing::ScriptedKeyboard keyboard_;
    console::testing::SettableClock clock_;
    console::testing::RecordingStreams streams_;
    screen::testing::CountingView view_;
    console::testing::ThrowingProcess process_;
    screen::ScreenSink output_;
    keys::KeyboardKeySource keys_{keyboard_, view_};
};

class FakeTerminalFactory final : public TerminalFactory {
  public:
    // The log that the start is noted in, as "start terminal"; nullptr: none.
    explicit FakeTerminalFactory(std::vector<std::string>* event_log = nullptr)
        : event_log_(event_log) {}

    // A non-empty reason makes every start fail with it.
    std::string start_error;

    int starts = 0;
    // What the last start was given to show and to time by, and the session it made (owned by
    // the caller).
    const screen::CellBuffer* cells = nullptr;
    const core::MonotonicClock* clock = nullptr;
    FakeTerminalSession* session = nullptr;

    std::unique_ptr<TerminalSession> start(screen::CellBuffer& cells_to_show,
                                           core::MonotonicClock& clock,
                                           std::string& error_message) override;

  private:
    std::vector<std::string>* event_log_;
};

}  // namespace program::testing
