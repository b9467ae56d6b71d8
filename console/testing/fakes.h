// Fakes of the platform services for unit tests: a scripted keyboard, a settable clock,
// standard streams that record what is written, a view that counts frames and bells, and a
// process end that throws instead of exiting.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/platform.h"

namespace console::testing {

class ScriptedKeyboard final : public KeyboardQueue {
  public:
    void type(Keystroke key) { queue_.push_back(key); }
    void type_text(std::string_view text) {
        for (char c : text) {
            queue_.push_back({static_cast<std::uint8_t>(c), 0});
        }
    }
    void type_extended(std::uint8_t scan_code) { queue_.push_back({0, scan_code}); }
    bool key_waiting() override { return !queue_.empty(); }
    Keystroke take_key() override;  // an empty script ends the test: throws KeyboardExhausted
    void discard_waiting() override {
        discarded_ += queue_.size();
        queue_.clear();
        queue_.insert(queue_.end(), after_discard_.begin(), after_discard_.end());
        after_discard_.clear();
    }
    // A key the user presses only after waiting keys were discarded (the error stop's wait).
    void type_after_discard(Keystroke key) { after_discard_.push_back(key); }
    std::size_t waiting() const { return queue_.size(); }
    std::size_t discarded() const { return discarded_; }

  private:
    std::deque<Keystroke> queue_;
    std::deque<Keystroke> after_discard_;
    std::size_t discarded_ = 0;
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
    long long pauses() const { return pauses_; }

  private:
    long long now_hundredths_ = 0;
    long long pauses_ = 0;
};

class RecordingStreams final : public StandardStreams {
  public:
    explicit RecordingStreams(bool input_console = true, bool output_console = true)
        : input_console_(input_console), output_console_(output_console) {}
    bool input_is_console() const override { return input_console_; }
    bool output_is_console() const override { return output_console_; }
    std::optional<std::uint8_t> read_input_byte() override {
        if (input_.empty()) {
            return std::nullopt;
        }
        auto byte = static_cast<std::uint8_t>(input_.front());
        input_.erase(0, 1);
        return byte;
    }
    void write_output(std::string_view bytes) override { output_.append(bytes); }
    void flush_output() override {}

    void feed_input(std::string_view bytes) { input_.append(bytes); }
    const std::string& output() const { return output_; }

  private:
    bool input_console_;
    bool output_console_;
    std::string input_;
    std::string output_;
};

class CountingView final : public ViewHooks {
  public:
    void present_if_due() override { ++presents_if_due; }
    void present_now() override { ++presents_now; }
    void ring_bell() override { ++bells; }
    int presents_if_due = 0;
    int presents_now = 0;
    int bells = 0;
};

// Thrown by ThrowingProcess in place of exiting.
struct ProcessExited {
    int exit_code;
};

class ThrowingProcess final : public ProcessControl {
  public:
    [[noreturn]] void exit_process(int exit_code) override { throw ProcessExited{exit_code}; }
};

}  // namespace console::testing
