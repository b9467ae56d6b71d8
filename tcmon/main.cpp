// tcmon, the thermocouple monitor: a live table of temperatures until any key is pressed, or
// without a screen, pass after pass, until a signal ends it.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/exit_codes.h"
#include "core/monotonic_clock.h"
#include "core/orderly_end.h"
#include "platform/curses/curses_terminal_factory.h"
#include "platform/linux/linux_comedi_layer.h"
#include "platform/linux/linux_system_calls.h"
#include "platform/linux/signal_events.h"
#include "platform/linux/systemd_notifier.h"
#include "program/board_address.h"
#include "program/program_run.h"
#include "record/record_files.h"
#include "record/record_writer.h"
#include "setup/setup_text.h"
#include "tcmon/channel_measurement.h"
#include "tcmon/headless_session.h"
#include "tcmon/monitor_options.h"
#include "tcmon/monitor_settings.h"
#include "tcmon/pass_interval.h"
#include "tcmon/pass_lines.h"
#include "tcmon/pass_readings.h"
#include "tcmon/scan_pass.h"
#include "tcmon/startup_screen.h"
#include "tcmon/status_notice.h"
#include "tcmon/writer_record_sink.h"

int main(int argc, char** argv) {
    // The monitor's three ports: status 796, base 797, high byte 798.
    const board::BoardPorts ports = program::board_ports(tcmon::base_address);
    linux_platform::LinuxSystemCalls system_calls;
    curses::CursesTerminalFactory terminal_factory(system_calls);
    tcmon::HeadlessSessionFactory headless_factory(system_calls);
    tcmon::MonitorOptions options;
    core::SteadyClock monotonic_clock;
    linux_platform::LinuxComediLayer comedi_layer;
    program::StartupPlatform platform{system_calls, terminal_factory, monotonic_clock,
                                      console::apply_real_arithmetic_settings, &headless_factory};
    platform.comedi_layer = &comedi_layer;
    program::StartResult started =
        program::start_program("tcmon", program::arguments_after_name(argc, argv), options,
                               board::PortRange{ports.status_port, ports.high_byte_port}, platform);
    if (!started.run) {
        return program::print_early_exit(started.early_exit);
    }
    program::ProgramRun& run = *started.run;
    linux_platform::HeadlessPlatform* headless = headless_factory.platform();

    // The service manager that started the run, if one did, hears of its start, each pass and
    // its end; the end first, before the record's writer takes its time to drain.
    linux_platform::SystemdNotifier service(linux_platform::notify_settings_from_environment());
    run.at_end([&service] { service.stopping(); });

    tcmon::ScanState state(run.screen().screen_shown());
    state.conversion = options.conversion_settings();
    state.module_count = options.module_count;
    state.setups = options.thermocouple_setups();

    // The record, when an option names a file: a writer thread fed each pass, stopped (with
    // its time to drain) at every end.
    std::optional<record::RecordWriter> writer;
    std::optional<tcmon::PassLines> pass_lines;
    std::optional<tcmon::WriterRecordSink> record_sink;
    if (options.log || options.metrics) {
        writer.emplace(*options.files, monotonic_clock, options.log, options.metrics,
                       options.record_labels(), record::WriterSettings{},
                       std::move(options.setup_history));
        // What never reached the files is said once the terminal is put back, and the run
        // exits 1.
        run.at_end([&writer, &run] {
            for (std::string& line : tcmon::record_end_lines(writer->stop())) {
                run.end().fail_at_end(std::move(line));
            }
        });
    }
    if (headless != nullptr && options.pass_output != tcmon::PassOutput::none) {
        pass_lines.emplace(options.pass_output, options.record_labels(),
                           headless->standard_output());
    }
    if (writer || pass_lines) {
        record_sink.emplace(writer ? &*writer : nullptr, pass_lines ? &*pass_lines : nullptr);
        state.record = &*record_sink;
    }
    // A headless run's SIGHUP: the writer looks at the log's path at once (a rotation), and
    // the set-up file is read again at the next safe point between passes (a reload).
    struct Hangup {
        record::RecordWriter* writer = nullptr;
        bool reload_pending = false;
        bool reload_wanted = false;
    } hangup{writer ? &*writer : nullptr, false, !options.config_path.empty()};
    if (headless != nullptr) {
        linux_platform::set_reopen_action(
            [](void* context) {
                Hangup& work = *static_cast<Hangup*>(context);
                if (work.writer != nullptr) {
                    work.writer->reopen_log();
                }
                work.reload_pending = work.reload_wanted;
            },
            &hangup);
    }
    auto say = [headless](const std::string& line, linux_platform::LinePriority priority) {
        headless->error_lines().write("tcmon: " + line, priority);
    };
    auto reload_if_asked = [&] {
        if (!hangup.reload_pending) {
            return;
        }
        hangup.reload_pending = false;
        service.reloading();
        const bool had_setups = state.setups != nullptr;
        const tcmon::SetupReload reload = options.reload_setup();
        const std::string shown_file = record::shown_path(options.config_path);
        if (!reload.taken) {
            say("set-up refused, the one in use kept: " + reload.refusal,
                linux_platform::LinePriority::warning);
            service.reloaded("set-up refused, the one in use kept");
            return;
        }
        state.conversion = options.conversion_settings();
        // A run that had set-ups keeps them, so that an alarm the new file ends is said to end.
        state.setups = had_setups ? &options.thermocouples : options.thermocouple_setups();
        const record::RecordLabels labels = options.record_labels();
        if (writer) {
            writer->change_setup(labels, reload.setup_changed
                                             ? setup::history_entry_body(options.run_setup())
                                             : std::string());
        }
        if (pass_lines) {
            pass_lines->set_labels(labels);
        }
        std::string taken =
            reload.setup_changed || reload.interval_changed
                ? "set-up read again from " + shown_file + ": in use from the next pass"
                : "set-up read again from " + shown_file + ": unchanged";
        say(taken, linux_platform::LinePriority::info);
        if (!reload.not_taken.empty()) {
            std::string keys;
            for (const std::string& key : reload.not_taken) {
                keys += (keys.empty() ? "" : ", ") + key;
            }
            say(keys + " not taken: " + (reload.not_taken.size() == 1 ? "it needs" : "they need") +
                    " a restart",
                linux_platform::LinePriority::warning);
            taken += "; " + keys + " need a restart";
        }
        service.reloaded(taken);
    };
    const bool counted_or_headless = headless != nullptr || options.pass_count.has_value();
    if (headless != nullptr) {
        // Nothing else shows the notices: each change of the board's and the record's is a
        // line, at the journal's level for it.
        state.notice.set_error_lines(
            [headless](std::string_view line, tcmon::NoticeLevel level) {
                headless->error_lines().write("tcmon: " + std::string(line),
                                              level == tcmon::NoticeLevel::warning
                                                  ? linux_platform::LinePriority::warning
                                                  : linux_platform::LinePriority::info);
            },
            tcmon::BoardLines::each_change);
    } else if (writer || options.pass_count || state.setups != nullptr) {
        // A run whose screen is not shown says each change of the record and each alarm that
        // begins or ends on standard error (and each of the board too, in a counted run).
        state.notice.set_error_lines(
            [&run](std::string_view line, tcmon::NoticeLevel) { run.end().report_error(line); },
            options.pass_count ? tcmon::BoardLines::each_change : tcmon::BoardLines::none);
    }

    if (!options.start_notice.empty()) {
        // An older log of another installation was moved aside.
        if (headless != nullptr) {
            headless->error_lines().write("tcmon: " + options.start_notice,
                                          linux_platform::LinePriority::info);
        } else {
            run.end().report_error(options.start_notice);
        }
    }
    tcmon::draw_startup_screen(run.screen());
    // On a comedi board, module m's input i is analogue input 8m + i.
    board::Handshake handshake(run.board().bus(), ports, monotonic_clock, core::end_pending,
                               run.board().sample_source(),
                               board::AnalogueInputMap{tcmon::inputs_per_module});
    tcmon::MeasurementContext board{handshake, run.clock(), monotonic_clock};
    service.ready();
    for (std::uint64_t passes = 1;; ++passes) {
        const core::MonotonicClock::TimePoint pass_start = monotonic_clock.now();
        tcmon::scan_pass(board, run.screen(), state);
        service.pass_done(passes, tcmon::readings_taken(state.pass),
                          tcmon::readings_per_pass(state.module_count));
        if (!state.every_reading_answered && counted_or_headless) {
            run.end().set_normal_end_code(core::exit_code::reading_failed);
        }
        if (headless != nullptr) {
            core::honour_end_request();
            linux_platform::carry_out_reopen_request();
            reload_if_asked();
        } else if (!run.poll_key().empty()) {
            run.end().end_program(core::exit_code::normal);
        }
        if (options.pass_count && passes >= *options.pass_count) {
            run.end().end_program(core::exit_code::normal);
        }
        if (options.interval_s) {
            // The pause wakes for a signal and carries out a rotation's reopen and an end at
            // once; the watchdog hears of the run between pauses.
            const tcmon::IntervalWaitEnd end = tcmon::wait_for_next_pass(
                monotonic_clock, pass_start + std::chrono::seconds(*options.interval_s),
                headless != nullptr ? tcmon::headless_look_ms : tcmon::screen_look_ms,
                [&run](std::chrono::microseconds duration) { run.clock().pause(duration); },
                [&run, &service, &reload_if_asked, headless] {
                    service.still_alive();
                    if (headless != nullptr) {
                        core::honour_end_request();
                        linux_platform::carry_out_reopen_request();
                        reload_if_asked();
                        return false;
                    }
                    return !run.poll_key().empty();
                });
            if (end == tcmon::IntervalWaitEnd::ended) {
                run.end().end_program(core::exit_code::normal);
            }
        }
    }
}
