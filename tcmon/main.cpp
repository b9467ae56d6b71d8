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
#include "platform/linux/alarm_command_runner.h"
#include "platform/linux/linux_comedi_layer.h"
#include "platform/linux/linux_system_calls.h"
#include "platform/linux/signal_events.h"
#include "platform/linux/systemd_notifier.h"
#include "program/board_address.h"
#include "program/program_run.h"
#include "record/record_writer.h"
#include "tcmon/alarm_events.h"
#include "tcmon/channel_measurement.h"
#include "tcmon/headless_session.h"
#include "tcmon/monitor_options.h"
#include "tcmon/monitor_settings.h"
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
    // --test-alarm: the command once, as the user the run goes on as, its output on standard
    // error, bounded by its timeout and the end's grace.
    options.run_test_alarm = [](const tcmon::MonitorOptions& given,
                                std::vector<std::string>& lines) {
        linux_platform::AlarmCommandRunner runner(
            {given.alarm_command, given.alarm_command_timeout});
        alarm_command::AlarmEvent event;
        event.event = alarm_command::EventKind::test;
        event.monitor = given.monitor_name();
        event.time = tcmon::log_time_text(tcmon::unix_time_now_ms());
        runner.post(event);
        runner.wait_until_idle(given.alarm_command_timeout + std::chrono::seconds(10));
        runner.finish();
        lines = runner.take_lines();
        return runner.succeeded() == 1 && runner.failed() == 0;
    };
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
    if (headless != nullptr && writer) {
        // A rotation's SIGHUP has the writer look at the log's path at once.
        linux_platform::set_reopen_action(
            [](void* record_writer) {
                static_cast<record::RecordWriter*>(record_writer)->reopen_log();
            },
            &*writer);
    }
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

    // The lab's alarm command: a runner of its own that the pass hands each alarm's begin, change
    // and end to; its lines go where the run's notices go, and in a run whose screen is shown
    // the newest stands on row 25 for a while.
    std::optional<linux_platform::AlarmCommandRunner> alarm_runner;
    std::optional<tcmon::PostingAlarmEvents> alarm_events;
    constexpr auto command_notice_shown = std::chrono::seconds(10);
    core::MonotonicClock::TimePoint command_notice_until{};
    auto say_command_line = [&](const std::string& line) {
        if (run.screen().screen_shown()) {
            state.command_notice.clear();
            state.command_notice.append(line);
            command_notice_until = monotonic_clock.now() + command_notice_shown;
        } else if (headless != nullptr) {
            headless->error_lines().write("tcmon: " + line, linux_platform::LinePriority::warning);
        } else {
            run.end().report_error(line);
        }
    };
    if (!options.alarm_command.empty() && state.setups != nullptr) {
        alarm_runner.emplace(linux_platform::AlarmCommandSettings{
            options.alarm_command, options.alarm_command_timeout,
            run.screen().screen_shown() ? linux_platform::CommandOutput::captured
                                        : linux_platform::CommandOutput::standard_error});
        alarm_events.emplace(
            [&alarm_runner](const alarm_command::AlarmEvent& event) { alarm_runner->post(event); },
            std::string(options.monitor_name()), tcmon::unix_time_now_ms);
        state.alarm_events = &*alarm_events;
        // An alarm still active at the end gets no end event: it has not ended, and the lab
        // is not to be told all is well while a furnace may still be hot.
        run.at_end([&alarm_runner, &run, headless] {
            alarm_runner->finish();
            for (const std::string& line : alarm_runner->take_lines()) {
                if (headless != nullptr) {
                    headless->error_lines().write("tcmon: " + line,
                                                  linux_platform::LinePriority::warning);
                } else {
                    run.end().say_at_end(line);
                }
            }
        });
    }

    tcmon::draw_startup_screen(run.screen());
    // On a comedi board, module m's input i is analogue input 8m + i.
    board::Handshake handshake(run.board().bus(), ports, monotonic_clock, core::end_pending,
                               run.board().sample_source(),
                               board::AnalogueInputMap{tcmon::inputs_per_module});
    tcmon::MeasurementContext board{handshake, run.clock(), monotonic_clock};
    service.ready();
    for (std::uint64_t passes = 1;; ++passes) {
        if (alarm_runner) {
            for (const std::string& line : alarm_runner->take_lines()) {
                say_command_line(line);
            }
            if (!state.command_notice.empty() && monotonic_clock.now() >= command_notice_until) {
                state.command_notice.clear();
            }
        }
        tcmon::scan_pass(board, run.screen(), state);
        service.pass_done(passes, tcmon::readings_taken(state.pass), tcmon::readings_per_pass);
        if (!state.every_reading_answered && counted_or_headless) {
            run.end().set_normal_end_code(core::exit_code::reading_failed);
        }
        if (headless != nullptr) {
            core::honour_end_request();
            linux_platform::carry_out_reopen_request();
        } else if (!run.poll_key().empty()) {
            run.end().end_program(core::exit_code::normal);
        }
        if (options.pass_count && passes >= *options.pass_count) {
            run.end().end_program(core::exit_code::normal);
        }
    }
}
