// The seam through which start-up starts the terminal: the services one run uses of it, and
// the factory that sets them up (the real terminal in main, a fake in tests).
#pragma once

#include <memory>
#include <string>

#include "console/clock.h"
#include "console/process_control.h"
#include "console/program_end.h"
#include "core/monotonic_clock.h"
#include "keys/key_source.h"
#include "screen/cell_buffer.h"
#include "screen/output_sink.h"
#include "screen/view_hooks.h"

namespace program {

// The terminal of one run, with the output sink and key source chosen for it (by whether
// standard input and output are the terminal), its final wait, clock, view and process end.
// Puts the terminal back when destroyed.
class TerminalSession {
  public:
    virtual ~TerminalSession() = default;
    virtual screen::OutputSink& output() = 0;
    virtual keys::KeySource& keys() = 0;
    virtual console::FinalWait final_wait() const = 0;
    virtual console::Clock& clock() = 0;
    virtual screen::ViewHooks& view() = 0;
    virtual console::ProcessControl& process() = 0;
};

class TerminalFactory {
  public:
    virtual ~TerminalFactory() = default;
    // Sets the terminal up for a run that shows cells, with its frame pacing, key timing and
    // pauses on clock (which outlives the session); draws nothing. nullptr with a one-line reason
    // (without the program's name) when the terminal cannot be used, the terminal then left as it
    // was.
    virtual std::unique_ptr<TerminalSession> start(screen::CellBuffer& cells,
                                                   core::MonotonicClock& clock,
                                                   std::string& error_message) = 0;
};

}  // namespace program
