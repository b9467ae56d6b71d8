// tcmon, the thermocouple monitor: a live table of temperatures until any key is pressed.
#include <optional>
#include <string_view>

#include "core/exit_codes.h"
#include "core/monotonic_clock.h"
#include "platform/linux/linux_system_calls.h"
#include "platform/terminal/curses_terminal_factory.h"
#include "program/board_address.h"
#include "program/program_run.h"
#include "record/record_writer.h"
#include "tcmon/channel_measurement.h"
#include "tcmon/monitor_options.h"
#include "tcmon/monitor_settings.h"
#include "tcmon/scan_pass.h"
#include "tcmon/startup_screen.h"
#include "tcmon/status_notice.h"
#include "tcmon/writer_record_sink.h"

int main(int argc, char** argv) {
    // The monitor's three ports: status 796, base 797, high byte 798.
    const board::BoardPorts ports = program::board_ports(tcmon::base_address);
    platform::LinuxSystemCalls system_calls;
    program::CursesTerminalFactory terminal_factory;
    tcmon::MonitorOptions options;
    core::SteadyClock monotonic_clock;
    program::StartResult started =
        program::start_program("tcmon", program::arguments_after_name(argc, argv), options,
                               board::PortRange{ports.status_port, ports.high_byte_port},
                               {system_calls, terminal_factory, monotonic_clock});
    if (!started.run) {
        return program::print_early_exit(started.early_exit);
    }
    program::ProgramRun& run = *started.run;

    tcmon::ScanState state;
    state.conversion = options.conversion_settings();
    state.setups = options.thermocouple_setups();
    // A run whose screen is not shown says each change of the record and each alarm that
    // begins or ends on standard error.
    if (options.log || options.metrics || state.setups != nullptr) {
        state.notice.set_error_lines(
            [&run](std::string_view line) { run.end().report_error(line); });
    }

    // The record, when an option names a file: a writer thread fed each pass, stopped (with
    // its time to drain) at every end.
    std::optional<record::RecordWriter> writer;
    std::optional<tcmon::WriterRecordSink> record_sink;
    if (options.log || options.metrics) {
        writer.emplace(*options.files, options.log, options.metrics, options.record_labels(),
                       record::WriterSettings{}, std::move(options.setup_history));
        record_sink.emplace(*writer);
        state.record = &*record_sink;
        // What never reached the files is said once the terminal is put back, and the run
        // exits 1.
        run.at_end([&writer, &run] {
            for (std::string& line : tcmon::record_end_lines(writer->stop())) {
                run.end().fail_at_end(std::move(line));
            }
        });
    }

    tcmon::draw_startup_screen(run.screen());
    board::Handshake handshake(run.board().bus(), ports, monotonic_clock);
    tcmon::MeasurementContext board{handshake, run.clock()};
    for (;;) {
        tcmon::scan_pass(board, run.screen(), state);
        if (!run.poll_key().empty()) {
            run.end().end_program(core::exit_code::normal);
        }
    }
}
