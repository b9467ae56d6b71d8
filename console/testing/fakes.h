// Fakes of the platform services for unit tests: a scripted keyboard, a settable clock,
// standard streams that record what is written, a view that counts frames and bells, and a
// process end that throws instead of exiting.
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
#include "keys/keyboard_queue.h"
#include "screen/standard_streams.h"
#include "screen/view_hooks.h"

namespace console::testing {

// The one keyboard fake: a script of keystrokes, typed ahead or each given only when the code
// waits for it, and keys the user presses after waiting keys are discarded.
class ScriptedKeyboard final : public keys::KeyboardQueue {
  public:
    enum class Arrival {
        typed_ahead,   // every scripted key waits from the start
        one_per_wait,  // none ever waits: each comes only to a blocking take_key
    };
    void set_arrival(Arrival arrival) { arrival_ = arrival; }
    // Called at every take_key before the key is given, to look at the screen during a wait.
    void on_take(std::function<void()> hook) { on_take_ = std::move(hook); }

    void type(keys::Keystroke key) { queue_.push_back(key); }
    void type_text(std::string_view text) {
        for (char c : text) {
            queue_.push_back({static_cast<std::uint8_t>(c), 0});
        }
    }
    void type_extended(std::uint8_t scan_code) { queue_.push_back({0, scan_code}); }
    // A key pressed once, after the next discard (the error stop's wait).
    void type_after_discard(keys::Keystroke key) { after_discard_.push_back(key); }
    // A key pressed after every discard: the user's answer to each wait.
    void answer_every_discard(keys::Keystroke key) { answer_ = key; }

    bool key_waiting() override { return arrival_ == Arrival::typed_ahead && !queue_.empty(); }
    keys::Keystroke take_key() override;  // an empty script ends the test: throws KeyboardExhausted
    void discard_waiting() override;

    std::size_t waiting() const { return queue_.size(); }
    std::size_t discarded() const { return discarded_; }
    // The number of keys each discard dropped, in order.
    const std::vector<std::size_t>& discards() const { return discards_; }

  private:
    Arrival arrival_ = Arrival::typed_ahead;
    std::function<void()> on_take_;
    std::deque<keys::Keystroke> queue_;
    std::deque<keys::Keystroke> after_discard_;
    std::optional<keys::Keystroke> answer_;
    std::size_t discarded_ = 0;
    std::vector<std::size_t> discards_;
};

// Thrown when a test's keyboard script runs out during a blocking wait.
struct KeyboardExhausted {};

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

class RecordingStreams final : public screen::StandardStreams {
  public:
    std::optional<std::uint8_t> read_input_byte() override {
        if (input_.empty()) {
            return std::nullopt;
        }
        auto byte = static_cast<std::uint8_t>(input_.front());
        input_.erase(0, 1);
        return byte;
    }
    void write_output(std::string_view bytes) override { output_.append(bytes); }
    void flush_output_if_due() override {}
    std::optional<core::MonotonicClock::TimePoint> held_output_due() const override {
        return std::nullopt;
    }
    // A flush that fails asks for the end, as the real streams do.
    void flush_output() override {
        if (flush_errno_ != 0) {
            core::request_end_for_write_failure(flush_errno_);
        }
    }
    void fail_flush_with(int error_number) { flush_errno_ = error_number; }

    void feed_input(std::string_view bytes) { input_.append(bytes); }
    const std::string& output() const { return output_; }

  private:
    std::string input_;
    std::string output_;
    int flush_errno_ = 0;
};

class CountingView final : public screen::ViewHooks {
  public:
    void present_if_due() override { ++presents_if_due; }
    void present_now() override { ++presents_now; }
    void ring_bell() override { ++bells; }
    int presents_if_due = 0;
    int presents_now = 0;
    int bells = 0;
};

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
