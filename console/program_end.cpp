// The orderly end and the error stop.
#include "console/program_end.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/messages.h"

namespace console {

namespace {
// The short pause before the final wait lets a key that is still held come and be discarded.
constexpr std::chrono::milliseconds final_wait_pause_ms{100};
// The pause is slept in slices this long, so an ending signal during it is taken up in time.
constexpr std::chrono::milliseconds pause_slice_ms{10};

// Brings the program to its end, either in order or after an error, and every path here leads into
// end_program, which does not return. An error stop writes its message and address to the screen,
// may wait for a key, and then ends with the failure code. Lines queued earlier with fail_at_end
// and say_at_end are held until the terminal has been put back, then go to standard error. Two
// flags, one for the end and one for the error stop, keep a nested call from starting the same
// work again.
void append_hex4(std::array<char, 9>& text, int at, std::uint16_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    for (int i = 3; i >= 0; --i) {
        // Filled from the right, lowest four bits first, so 0x3C gives 003C with its leading
        // zeros.
        text[at + i] = digits[value & 0xF];
        value = static_cast<std::uint16_t>(value >> 4);
    }
}
}  // namespace

ProgramEnd::ProgramEnd(std::string_view program_name, screen::ScreenWriter& screen,
                       keys::KeySource& keys, ProcessControl& process, FinalWait final_wait,
                       core::MonotonicClock& clock)
    : program_name_(program_name),
      screen_(screen),
      keys_(keys),
      process_(process),
      final_wait_(final_wait),
      clock_(clock) {}

void ProgramEnd::add_end_hook(std::function<void()> hook) {
    end_hooks_.push_back(std::move(hook));
}

void ProgramEnd::end_program(int code) {
    // Only the normal code is replaced by the program's own; any other code passes through
    // unchanged.
    if (code == core::exit_code::normal) {
        code = normal_end_code_;
    }
    if (!end_under_way_) {
        // Set before the hooks run, so a hook that itself ends the program goes straight on to the
        // exit instead of running the hooks again.
        end_under_way_ = true;
        for (const std::function<void()>& hook : end_hooks_) {
            hook();
        }
        screen_.flush_output();
    }
    if (!failure_lines_.empty() || !said_lines_.empty()) {
        // Must come before the lines are reported, so that they land below the last screen.
        process_.put_back_terminal();
        for (const std::string& line : said_lines_) {
            report_error(line);
        }
        said_lines_.clear();
    }
    if (!failure_lines_.empty()) {
        for (const std::string& line : failure_lines_) {
            report_error(line);
        }
        // A queued failure line turns a normal end into a failure, but a more specific code
        // already given is kept. Lines from say_at_end leave the code alone.
        if (code == core::exit_code::normal || code == normal_end_code_) {
            code = core::exit_code::failure;
        }
        failure_lines_.clear();
    }
    // A pending request outranks the code worked out above: a signal first, then a failed write of
    // standard output, which ends with the failure code.
    const core::EndRequest request = core::pending_end_request();
    if (request.signal_number != 0) {
        process_.end_by_signal(request.signal_number);
    }
    if (request.write_failure_errno != 0) {
        std::string text("cannot write standard output: ");
        // Only a positive number is a system error that strerror can name; others get the general
        // wording.
        text.append(request.write_failure_errno > 0 ? std::strerror(request.write_failure_errno)
                                                    : "write failed");
        report_error(text);
        process_.exit_process(core::exit_code::failure);
    }
    process_.exit_process(code);
    std::abort();  // exit_process does not come back
}

void ProgramEnd::report_error(std::string_view text) {
    std::string line(program_name_);
    line.append(": ").append(text);
    process_.report_error(line);
}

void ProgramEnd::fail_at_end(std::string text) {
    failure_lines_.push_back(std::move(text));
}

void ProgramEnd::say_at_end(std::string text) {
    said_lines_.push_back(std::move(text));
}

void ProgramEnd::end_on_request(core::EndRequest) {
    if (end_under_way_) {
        return;  // the end under way looks at the request itself
    }
    end_program();
}

void ProgramEnd::stop_on_error(std::string_view message, core::ErrorPlace place) {
    if (error_stop_under_way_) {  // a fault inside the error stop ends at once
        end_program(core::exit_code::failure);
    }
    error_stop_under_way_ = true;
    // Shows what the program had drawn so far before the error lines are added.
    screen_.present_now();

    std::array<char, 8> padded_name;
    // The name always fills eight columns: shorter ones are padded with spaces, longer ones cut
    // off.
    padded_name.fill(' ');
    for (std::size_t i = 0; i < program_name_.size() && i < padded_name.size(); ++i) {
        padded_name[i] = program_name_[i];
    }
    // Four digits, a colon and four digits fill all nine characters, as in 1A2B:003C. No
    // terminating zero fits, so the text is passed on with its length.
    std::array<char, 9> address{};
    append_hex4(address, 0, place.segment);
    address[4] = ':';
    append_hex4(address, 5, place.offset);

    console_write("\r\n");
    console_write(message);
    console_write(" in ");
    console_write("module ");
    console_write(std::string_view(padded_name.data(), padded_name.size()));
    console_write(" at address ");
    console_write(std::string_view(address.data(), address.size()));
    console_write("\r\n");
    final_wait_and_end(core::exit_code::failure);
}

void ProgramEnd::final_wait_and_end(int code) {
    if (final_wait_ == FinalWait::for_a_key) {
        console_write("\r\n");
        console_write(text::message::hit_any_key);
        screen_.present_now();
        // Ten slices of 10 ms make up the 100 ms, with requests to end looked at before each one.
        for (auto slept = std::chrono::milliseconds(0); slept < final_wait_pause_ms;
             slept += pause_slice_ms) {
            core::honour_end_request();
            clock_.sleep_for(std::min(pause_slice_ms, final_wait_pause_ms - slept));
        }
        // Looks once more after the last slice, because the wait for a key that follows may last
        // indefinitely.
        core::honour_end_request();
        // Keys typed before or during the pause are dropped, so only a fresh one ends the wait.
        keys_.discard_typed_ahead();
        keys_.wait_for_key();
        console_write("\r\n");
    }
    end_program(code);
}

void ProgramEnd::console_write(std::string_view text) {
    screen_.write_teletype(text);
}

}  // namespace console
