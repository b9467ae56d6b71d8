// The ways a program ends: the orderly end, the error stop with its message lines, and the end
// asked for by a signal or a failed write, each with its exit status.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/process_control.h"
#include "core/error_stop.h"
#include "core/exit_codes.h"
#include "core/monotonic_clock.h"
#include "core/orderly_end.h"
#include "keys/key_source.h"
#include "screen/screen_writer.h"

namespace console {

// Whether the error stop and the break stop wait for a key before the end: only when both
// standard input and standard output are the terminal.
enum class FinalWait { for_a_key, none };

class ProgramEnd final : public core::ErrorStopHandler, public core::EndRequestHandler {
  public:
    // program_name is "tcmon" or "adcview", shown padded to eight after "module " and before
    // the line on standard error. The final wait's short pause sleeps on clock.
    ProgramEnd(std::string_view program_name, screen::ScreenWriter& screen, keys::KeySource& keys,
               ProcessControl& process, FinalWait final_wait, core::MonotonicClock& clock);

    // Runs hook at every orderly end (this end, the stops, an ending signal, a failed write),
    // once, in the order added, before output is written out and the terminal put back.
    void add_end_hook(std::function<void()> hook);

    // One line on standard error, "PROGRAM: text", as the program's own failures are reported.
    void report_error(std::string_view text);

    // For an end hook: a line for standard error, "PROGRAM: text", once the terminal is put
    // back, and the run's own end then exits 1 in place of 0 (an ending signal is still raised
    // again, after the line).
    void fail_at_end(std::string text);
    // For an end hook: a line for standard error as fail_at_end gives it, once the terminal is
    // put back, that leaves the exit code as it is.
    void say_at_end(std::string text);

    // What the run's own end (code 0: the program's end, the end of redirected input) exits
    // with from now on: a counted or headless run whose board did not answer a reading exits 3.
    // A line of fail_at_end still makes it 1, and an ending signal is still raised again.
    void set_normal_end_code(int code) { normal_end_code_ = code; }

    // The orderly end: the end hooks, what is held of the output written out, then the exit with
    // code. An end asked for meanwhile (a signal, or a write that failed just now) outranks code:
    // the signal is raised again; a failed write gives its line on standard error and exit 1.
    [[noreturn]] void end_program(int code = core::exit_code::normal);

    // The error stop: line end, message, " in module NAME     at address XXXX:XXXX", line end,
    // then the final wait for a key when there is one; exit code 1.
    [[noreturn]] void stop_on_error(std::string_view message, core::ErrorPlace place) override;

    // The end shared by the error stop and the break stop after their own lines: with the final
    // wait, a line end, "Hit any key to return to system", the wait
    // for one key and a line end; then the orderly end, exiting with code.
    [[noreturn]] void final_wait_and_end(int code);

    // An ending signal or a failed write, at a safe point: the orderly end. Returns when an end
    // is already under way.
    void end_on_request(core::EndRequest request) override;

    // Text through the console output (the error stop's and break stop's lines): at the screen
    // cursor, teletype fashion, or to standard output when that is redirected. "\r\n" is a line
    // end.
    void console_write(std::string_view text);

  private:
    std::string_view program_name_;
    screen::ScreenWriter& screen_;
    keys::KeySource& keys_;
    ProcessControl& process_;
    FinalWait final_wait_;
    core::MonotonicClock& clock_;
    std::vector<std::function<void()>> end_hooks_;
    std::vector<std::string> failure_lines_;
    std::vector<std::string> said_lines_;
    bool error_stop_under_way_ = false;
    bool end_under_way_ = false;
    int normal_end_code_ = core::exit_code::normal;
};

}  // namespace console
