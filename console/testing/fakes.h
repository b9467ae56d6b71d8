// Fakes of the console's seams for unit tests: a settable clock and a process end that throws
// instead of exiting; and redirected standard streams, input and output in one.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/clock.h"
#include "console/process_control.h"
#include "core/orderly_end.h"
#include "keys/testing/scripted_input.h"
#include "screen/testing/recording_output.h"

namespace console::testing {

// A clock that stands still until a test sets it or the code pauses.
class SettableClock final : public Clock {
  public:
    void set(int hours, int minutes, int seconds, int hundredths) {
        now_hundredths_ = ((hours * 60LL + minutes) * 60 + seconds) * 100 + hundredths;
    }
    void set_hundredths(long long hundredths) { now_hundredths_ = hundredths % 8640000; }
    long long hundredths() const { return now_hundredths_; }
    TimeOfDay time_of_day() override;
    // Pausing moves the clock on by the pause (rounded down to hundredths, at least one).
    void pause(std::chrono::microseconds duration) override;
    void pause_to_next_hundredth() override { pause(std::chrono::milliseconds(10)); }
    long long pauses() const { return pauses_; }

  private:
    long long now_hundredths_ = 0;
    long long pauses_ = 0;
};

// Standard input and output of a redirected run in one: the bytes a test feeds, and what the
// program writes.
class RecordingStreams final : public keys::testing::ScriptedInput,
                               public screen::testing::RecordingOutput {};

// Thrown by ThrowingProcess in place of exiting: the exit code, or 128 + N and the signal N
// raised again.
struct ProcessExited {
    int exit_code;
    int signal_number = 0;
};

class ThrowingProcess final : public ProcessControl {
  public:
    [[noreturn]] void exit_process(int exit_code) override { throw ProcessExited{exit_code}; }
    [[noreturn]] void end_by_signal(int signal_number) override {
        throw ProcessExited{128 + signal_number, signal_number};
    }
    void report_error(std::string_view line) override { error_lines.emplace_back(line); }
    void put_back_terminal() override {
        put_back_after_lines = static_cast<int>(error_lines.size());
    }
    std::vector<std::string> error_lines;
    int put_back_after_lines = -1;  // how many error lines came before put_back_terminal()
};

}  // namespace console::testing
