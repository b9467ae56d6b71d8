// tcmon, the thermocouple monitor: a live table of temperatures until any key is pressed, or
// without a screen, pass after pass, until a signal ends it.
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
#include "record/record_writer.h"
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

    tcmon::draw_startup_screen(run.screen());
    // On a comedi board, module m's input i is analogue input 8m + i.
    board::Handshake handshake(run.board().bus(), ports, monotonic_clock, core::end_pending,
                               run.board().sample_source(),
                               board::AnalogueInputMap{tcmon::inputs_per_module});
    tcmon::MeasurementContext board{handshake, run.clock(), monotonic_clock};
    service.ready();
    for (std::uint64_t passes = 1;; ++passes) {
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
