// The platform services on a Linux terminal, the one entry point for main: the keyboard, the
// clock, the standard streams, the view and the process end, set up once by whether standard
// input and standard output are terminals.
//
// Both terminals: the screen is drawn and keys are read raw. Output redirected: no screen is
// drawn and nothing is written to the terminal, keys still come from it. Input redirected:
// the screen is drawn, keys come as bytes through streams() and the keyboard is not read.
// Both redirected: no terminal is touched.
#pragma once

#include <memory>
#include <string>

#include "console/cell_buffer.h"
#include "console/platform.h"

namespace console::terminal {

class CursesScreen;
class PacedView;
class PosixStreams;
class SteadyClock;
class TerminalKeyboard;
class LocalClock;

class TerminalPlatform {
  public:
    // Sets the terminal up for the run (raw keys, break checking off, ncurses on the screen)
    // and plans its way back. Draws nothing: the program's first clear_screen does. On failure
    // (no TERM, an unknown terminal type, one that cannot place the cursor) returns nullptr with
    // a one-line reason, the terminal untouched; the caller prints it and exits 1.
    static std::unique_ptr<TerminalPlatform> start(CellBuffer& cells, std::string& error_message);
    // Puts the terminal back, as exit_process does, if the program ends without it.
    ~TerminalPlatform();
    TerminalPlatform(const TerminalPlatform&) = delete;
    TerminalPlatform& operator=(const TerminalPlatform&) = delete;

    KeyboardQueue& keyboard();
    Clock& clock();
    StandardStreams& streams();
    ViewHooks& view();
    // exit_process draws the last frame, puts the terminal back (modes, echo, break checking,
    // keypad, cursor visible, below the screen's last non-blank row), flushes and exits.
    ProcessControl& process();

  private:
    explicit TerminalPlatform(CellBuffer& cells);

    CellBuffer& cells_;
    std::unique_ptr<PosixStreams> streams_;
    std::unique_ptr<SteadyClock> steady_clock_;
    std::unique_ptr<CursesScreen> screen_;
    std::unique_ptr<ViewHooks> view_;
    std::unique_ptr<KeyboardQueue> keyboard_;
    std::unique_ptr<LocalClock> clock_;
    std::unique_ptr<ProcessControl> process_;
};

}  // namespace console::terminal
