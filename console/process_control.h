// The end of the process: the break setting and the terminal put back, then the exit.
#pragma once

#include <string_view>

namespace console {

// The end of the process: puts the break setting and the terminal back and exits.
class ProcessControl {
  public:
    virtual ~ProcessControl() = default;
    [[noreturn]] virtual void exit_process(int exit_code) = 0;
    // The same, then signal_number raised again with its default action, so that the parent sees
    // the program ended by it (status 128 + N).
    [[noreturn]] virtual void end_by_signal(int signal_number) = 0;
    // One line (without its line end) on standard error: why the program ends as it does.
    virtual void report_error(std::string_view line) = 0;
    // What exit_process does before it exits, done now (and not again), so that lines reported
    // after it reach the terminal below the last screen.
    virtual void put_back_terminal() {}
};

}  // namespace console
