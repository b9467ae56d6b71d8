// The platform services of a run without a terminal.
#include "platform/linux/headless_platform.h"

#include <cstdlib>

#include "keys/no_key_source.h"
#include "platform/linux/local_clock.h"
#include "platform/linux/signal_events.h"
#include "screen/no_screen_sink.h"

namespace linux_platform {

namespace {

// Joins a view, key source and screen sink that do nothing to a working clock, output streams and
// signal handling. start builds the platform and then installs the signal handlers; the destructor
// removes them. The process object borrows the platform's streams and error lines, so it must not
// outlive the platform. Both of its ways to end the program flush the output first.
class NoView final : public screen::ViewHooks {
  public:
    [[gnu::hot]] void present_if_due() override {}
    void present_now() override {}
    void ring_bell() override {}
};

class HeadlessProcess final : public console::ProcessControl {
  public:
    HeadlessProcess(PosixStreams& streams, const StandardErrorLines& error_lines)
        : streams_(streams), error_lines_(error_lines) {}
    [[noreturn]] void exit_process(int exit_code) override {
        // std::exit does not unwind the stack, so destructors of the callers' locals cannot be
        // relied on to flush.
        streams_.flush_output();
        std::exit(exit_code);
    }
    [[noreturn]] void end_by_signal(int signal_number) override {
        streams_.flush_output();
        remove_signal_handlers();
        raise_with_default_action(signal_number);
    }
    void report_error(std::string_view line) override {
        error_lines_.write(line, LinePriority::error);
    }

  private:
    PosixStreams& streams_;
    const StandardErrorLines& error_lines_;
};

}  // namespace

// Members are built in the order the class declares them: view_ must precede clock_, and streams_
// and error_lines_ must precede process_, which keep or take references to them.
HeadlessPlatform::HeadlessPlatform(core::MonotonicClock& clock)
    : streams_(std::make_unique<PosixStreams>(clock)),
      error_lines_(is_journal_stream(2)),
      output_(std::make_unique<screen::NoScreenSink>()),
      keys_(std::make_unique<keys::NoKeySource>()),
      view_(std::make_unique<NoView>()),
      clock_(std::make_unique<LocalClock>(clock, *view_)),
      process_(std::make_unique<HeadlessProcess>(*streams_, error_lines_)) {}

HeadlessPlatform::~HeadlessPlatform() {
    remove_signal_handlers();
}

std::unique_ptr<HeadlessPlatform> HeadlessPlatform::start(core::MonotonicClock& clock,
                                                          core::SystemCalls& system_calls,
                                                          int& error) {
    // The constructor is private, so std::make_unique cannot call it.
    std::unique_ptr<HeadlessPlatform> platform(new HeadlessPlatform(clock));
    set_terminal_hooks({});
    error = install_signal_handlers(InterruptMeaning::end_of_program, system_calls,
                                    HangupMeaning::reopen_log);
    if (error != 0) {
        // Returning here destroys the platform, so its destructor also runs remove_signal_handlers
        // after a failed install.
        return nullptr;
    }
    return platform;
}

// Defined here because the header only forward-declares LocalClock, and the conversion to
// console::Clock needs the whole type.
console::Clock& HeadlessPlatform::clock() {
    return *clock_;
}

}  // namespace linux_platform
