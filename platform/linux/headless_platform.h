// The platform services of a run without a terminal: nothing drawn, no key read, nothing asked
// of the terminal or of TERM. The signals end the run in order as in any run (SIGINT too), but
// SIGHUP asks for the log to be opened again at its path; a signal found ignored stays so.
#pragma once

#include <memory>

#include "console/clock.h"
#include "console/process_control.h"
#include "core/monotonic_clock.h"
#include "core/system_calls.h"
#include "keys/key_source.h"
#include "platform/linux/posix_streams.h"
#include "platform/linux/standard_error_lines.h"
#include "screen/output_sink.h"
#include "screen/view_hooks.h"

namespace linux_platform {

class LocalClock;

class HeadlessPlatform {
  public:
    // Installs the signal handlers (the self-pipe made through system_calls); nullptr with the
    // errno in error when they cannot be.
    static std::unique_ptr<HeadlessPlatform> start(core::MonotonicClock& clock,
                                                   core::SystemCalls& system_calls, int& error);
    ~HeadlessPlatform();
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    screen::OutputSink& output() { return *output_; }
    keys::KeySource& keys() { return *keys_; }
    console::Clock& clock();
    screen::ViewHooks& view() { return *view_; }
    // Its report_error writes the line as an error (the journal's "<3>").
    console::ProcessControl& process() { return *process_; }

    // Standard output, for what the run writes there of each pass.
    PosixStreams& standard_output() { return *streams_; }
    // Standard error, for the run's notices.
    const StandardErrorLines& error_lines() const { return error_lines_; }

  private:
    explicit HeadlessPlatform(core::MonotonicClock& clock);

    std::unique_ptr<PosixStreams> streams_;
    StandardErrorLines error_lines_;
    std::unique_ptr<screen::OutputSink> output_;
    std::unique_ptr<keys::KeySource> keys_;
    std::unique_ptr<screen::ViewHooks> view_;
    std::unique_ptr<LocalClock> clock_;
    std::unique_ptr<console::ProcessControl> process_;
};

}  // namespace linux_platform
