// The platform services on a Linux terminal, the terminal session of a run: the output sink, the
// key source, the clock, the view and the process end, chosen here once by whether standard
// input and standard output are terminals; nothing below asks again.
//
// Both terminals: the screen is drawn and keys are read raw. Output redirected: no screen is
// drawn and nothing is written to the terminal, text goes to standard output, keys still come
// from the terminal. Input redirected: the screen is drawn, keys come as the bytes of standard
// input and the keyboard is not read. Both redirected: no terminal is touched.
#pragma once

#include <memory>
#include <string>

#include "console/clock.h"
#include "console/process_control.h"
#include "console/program_end.h"
#include "core/monotonic_clock.h"
#include "core/system_calls.h"
#include "keys/key_source.h"
#include "keys/keyboard_queue.h"
#include "program/terminal_factory.h"
#include "screen/cell_buffer.h"
#include "screen/output_sink.h"
#include "screen/view_hooks.h"

namespace linux_platform {
class PosixStreams;
class LocalClock;
}  // namespace linux_platform

namespace terminal {
class PacedView;
class TerminalKeyboard;
}  // namespace terminal

namespace curses {

class CursesScreen;

class TerminalPlatform final : public program::TerminalSession {
  public:
    // Sets the terminal up for the run (raw keys, break checking off, ncurses on the screen)
    // and plans its way back. Draws nothing: the program's first clear_screen does. Which
    // streams are terminals and TERM are asked through system_calls. On failure (no TERM, an
    // unknown terminal type, one that cannot place the cursor, signal handlers or a terminal
    // mode that cannot be set) returns nullptr with a one-line reason, the terminal as it was;
    // the caller prints it and exits 1. Frame pacing, key timing and pauses run on clock, which
    // outlives the platform, as system_calls does.
    static std::unique_ptr<TerminalPlatform> start(screen::CellBuffer& cells,
                                                   core::MonotonicClock& clock,
                                                   core::SystemCalls& system_calls,
                                                   std::string& error_message);
    // Puts the terminal back, as exit_process does, if the program ends without it.
    ~TerminalPlatform() override;
    TerminalPlatform(const TerminalPlatform&) = delete;
    TerminalPlatform& operator=(const TerminalPlatform&) = delete;

    // Where the screen writer's text goes: the screen, or redirected standard output.
    screen::OutputSink& output() override;
    // Where keys come from: the keyboard queue, or redirected standard input.
    keys::KeySource& keys() override;
    // Whether the error stop waits for a key: only when both streams are the terminal.
    console::FinalWait final_wait() const override { return final_wait_; }
    console::Clock& clock() override;
    screen::ViewHooks& view() override;
    // exit_process draws the last frame, puts the terminal back (modes, echo, break checking,
    // keypad, cursor visible, below the screen's last non-blank row), flushes and exits.
    console::ProcessControl& process() override;

  private:
    TerminalPlatform() = default;

    std::unique_ptr<linux_platform::PosixStreams> streams_;
    std::unique_ptr<CursesScreen> screen_;
    std::unique_ptr<screen::ViewHooks> view_;
    std::unique_ptr<keys::KeyboardQueue> keyboard_;
    std::unique_ptr<linux_platform::LocalClock> clock_;
    std::unique_ptr<console::ProcessControl> process_;
    std::unique_ptr<screen::OutputSink> output_;
    std::unique_ptr<keys::KeySource> keys_;
    console::FinalWait final_wait_ = console::FinalWait::none;
};

}  // namespace curses
