// The ways a program ends: the orderly end, and the error stop with its message lines.
#pragma once

#include <string_view>

#include "console/error_stop.h"
#include "console/key_source.h"
#include "console/platform.h"
#include "console/screen_writer.h"
#include "core/monotonic_clock.h"

namespace console {

// Whether the error stop and the break stop wait for a key before the end: only when both
// standard input and standard output are the terminal.
enum class FinalWait { for_a_key, none };

class ProgramEnd final : public ErrorStopHandler {
  public:
    // program_name is "tcmon" or "adcview", shown padded to eight after "module ". The final
    // wait's short pause sleeps on clock.
    ProgramEnd(std::string_view program_name, ScreenWriter& screen, KeySource& keys,
               ProcessControl& process, FinalWait final_wait, core::MonotonicClock& clock);

    // The orderly end: nothing written, nothing waited for, exit code 0.
    [[noreturn]] void end_program();

    // The error stop: line end, message, " in module NAME     at address XXXX:XXXX", line end,
    // then the final wait for a key when there is one; exit code 0.
    [[noreturn]] void stop_on_error(std::string_view message, ErrorPlace place) override;

    // The end shared by the error stop and the break stop after their own lines: with the final
    // wait, a line end, "Hit any key to return to system", the wait
    // for one key and a line end; then the orderly end.
    [[noreturn]] void final_wait_and_end();

    // Text through the console output (the error stop's and break stop's lines): at the screen
    // cursor, teletype fashion, or to standard output when that is redirected. "\r\n" is a line
    // end.
    void console_write(std::string_view text);

  private:
    std::string_view program_name_;
    ScreenWriter& screen_;
    KeySource& keys_;
    ProcessControl& process_;
    FinalWait final_wait_;
    core::MonotonicClock& clock_;
    bool error_stop_under_way_ = false;
};

}  // namespace console
