// Start-up shared by both programs: the command line, the board and its ports, the privilege
// drop, the terminal, and the console services wired together, in the order that touches
// nothing before it must. It returns; main prints and exits.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "board/board_access.h"
#include "board/comedi_layer.h"
#include "board/iio_layer.h"
#include "board/port_gate.h"
#include "console/program_end.h"
#include "console/real_arithmetic.h"
#include "core/monotonic_clock.h"
#include "core/orderly_end.h"
#include "core/system_calls.h"
#include "program/early_exit.h"
#include "program/program_options.h"
#include "program/terminal_factory.h"
#include "screen/cell_buffer.h"
#include "screen/screen_writer.h"

namespace program {

struct StartResult;

// What start-up reaches the system through: main passes the real ones, tests their fakes.
struct StartupPlatform {
    core::SystemCalls& port_syscalls;  // must outlive the run
    TerminalFactory& terminal_factory;
    // The one clock every wait of the run goes by (the demo board's time, the busy wait, frame
    // pacing, key timing, pauses); must outlive the run.
    core::MonotonicClock& monotonic_clock;
    // The process-wide arithmetic settings, made once the terminal is up.
    std::function<void()> apply_real_arithmetic_settings = console::apply_real_arithmetic_settings;
    // The session of a run whose options ask for no terminal; none for a program that has no
    // such run.
    TerminalFactory* headless_factory = nullptr;
    // The kernel's comedi framework, for --board=comedi; none: that board is refused.
    board::ComediLayer* comedi_layer = nullptr;
    // The kernel's IIO framework, for --board=iio; none: that board is refused.
    board::IioLayer* iio_layer = nullptr;
};

// Everything one program run holds, made once in main and passed down.
class ProgramRun {
  public:
    // Takes the run's error stop and end-request handler away again, if they are still the
    // installed ones.
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    board::BoardAccess& board() { return *board_; }
    screen::ScreenWriter& screen() { return *screen_; }
    console::ProgramEnd& end() { return *end_; }
    keys::KeySource& keys() { return terminal_->keys(); }
    console::Clock& clock() { return terminal_->clock(); }
    screen::ViewHooks& view() { return terminal_->view(); }

    // The key poll of the program's loop; redirected output held back is written out first.
    keys::KeyText poll_key();

    // Runs hook on every orderly end of the run: its own end, the error and break stops, an
    // ending signal, a failed write of redirected output (not a crash). Hooks run once each, in
    // the order added, before output is written out and the terminal put back.
    void at_end(std::function<void()> hook) { end_->add_end_hook(std::move(hook)); }

    // Whether the run has work to do without a terminal, as its options said (a file it keeps
    // writing): then a terminal that hangs up while SIGHUP is ignored stops the drawing and key
    // reading only, and the run goes on until an ending signal. Otherwise the hangup ends it as
    // SIGHUP would.
    bool has_work_without_terminal() const { return core::has_work_without_terminal(); }

  private:
    friend StartResult start_program(std::string_view, const std::vector<std::string_view>&,
                                     const ProgramOptions&, board::PortRange,
                                     const StartupPlatform&);
    ProgramRun() = default;
    std::unique_ptr<board::BoardAccess> board_;
    screen::CellBuffer cells_;
    std::unique_ptr<TerminalSession> terminal_;
    std::unique_ptr<screen::ScreenWriter> screen_;
    std::unique_ptr<console::ProgramEnd> end_;
};

// The run, or (when run is null) what main prints before it exits without running.
struct StartResult {
    std::unique_ptr<ProgramRun> run;
    EarlyExit early_exit;
};

// In this order, each step only once every step before it has succeeded: makes sure standard
// input, output and error are open (/dev/null in place of a closed one); reads the command line
// into options (--help and --version give their text on standard output and exit 0; a bad
// option or board gives why, and where to read more, on standard error and exit 2); opens the board
// for the ports the options ask for, or else ports_in_use, and takes exactly those ports; gives up
// privilege (root's user too); opens the files the options name; starts the terminal; then makes
// the screen, the program end, the error stop and the real-arithmetic settings. A failed
// descriptor, port, drop or terminal gives one message on standard error and exit 1, as does a file
// an option names that cannot be used. Nothing is drawn and no port is read or written. arguments
// are those after the program's name.
StartResult start_program(std::string_view program_name,
                          const std::vector<std::string_view>& arguments,
                          const ProgramOptions& options, board::PortRange ports_in_use,
                          const StartupPlatform& platform);
// The same for a program without options of its own.
StartResult start_program(std::string_view program_name,
                          const std::vector<std::string_view>& arguments,
                          board::PortRange ports_in_use, const StartupPlatform& platform);

// The command-line arguments after the program's name.
std::vector<std::string_view> arguments_after_name(int argc, char** argv);

}  // namespace program
