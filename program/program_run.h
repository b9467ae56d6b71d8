// Start-up shared by both programs: the command line, the board, the terminal, and the console
// services wired together, in the order that touches nothing before it must.
#pragma once

#include <memory>
#include <string_view>

#include "board/board_access.h"
#include "board/port_gate.h"
#include "console/cell_buffer.h"
#include "console/program_end.h"
#include "console/screen_writer.h"

namespace console::terminal {
class TerminalPlatform;
}

namespace program {

// Everything one program run holds, made once in main and passed down.
class ProgramRun {
  public:
    ~ProgramRun();
    board::BoardAccess& board() { return *board_; }
    console::ScreenWriter& screen() { return *screen_; }
    console::ProgramEnd& end() { return *end_; }
    console::KeyboardQueue& keyboard();
    console::StandardStreams& streams();
    console::Clock& clock();
    console::ViewHooks& view();

    // The key poll of the program's loop.
    console::KeyText poll_key();

  private:
    friend std::unique_ptr<ProgramRun> start_program(std::string_view, int, char**,
                                                     board::PortRange);
    ProgramRun() = default;
    std::unique_ptr<board::BoardAccess> board_;
    console::CellBuffer cells_;
    std::unique_ptr<console::terminal::TerminalPlatform> platform_;
    std::unique_ptr<console::ScreenWriter> screen_;
    std::unique_ptr<console::ProgramEnd> end_;
};

// Reads the command line (--help and --version answer and exit 0; a bad option or board says
// why, with the usage, and exits 2), opens the board for ports_in_use and gives up privilege
// (exit 1 with one message when that fails), starts the terminal (exit 1 when it cannot), then
// makes the real-arithmetic settings and installs the error stop. Nothing is drawn yet.
std::unique_ptr<ProgramRun> start_program(std::string_view program_name, int argc, char** argv,
                                          board::PortRange ports_in_use);

}  // namespace program
