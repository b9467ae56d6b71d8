// One run of the monitor put together.
#include "tcmon/run_assembly.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "board/handshake.h"
#include "core/exit_codes.h"
#include "core/orderly_end.h"
#include "platform/linux/alarm_command_runner.h"
#include "platform/linux/signal_events.h"
#include "program/board_address.h"
#include "program/program_run.h"
#include "record/record_files.h"
#include "record/record_writer.h"
#include "setup/setup_text.h"
#include "tcmon/alarm_events.h"
#include "tcmon/channel_measurement.h"
#include "tcmon/monitor_options.h"
#include "tcmon/monitor_settings.h"
#include "tcmon/pass_interval.h"
#include "tcmon/pass_lines.h"
#include "tcmon/pass_readings.h"
#include "tcmon/scan_pass.h"
#include "tcmon/startup_screen.h"
#include "tcmon/writer_record_sink.h"

namespace tcmon {

RunPlan plan_run(const RunSettings& settings) {
    RunPlan plan;
    const bool with_setups = settings.thermocouple_setups() != nullptr;
    plan.keeps_record = !settings.log_path.empty() || !settings.metrics_path.empty();
    plan.writes_pass_lines = settings.headless && settings.pass_output != record::PassOutput::none;
    const bool counted = settings.pass_count.has_value();
    if (settings.headless) {
        // Nothing else shows the notices: each change of the board's and the record's is a
        // line.
        plan.notices = NoticeRoute::journal;
        plan.board_lines = BoardLines::each_change;
    } else if (plan.keeps_record || counted || with_setups) {
        // A run whose screen may not be shown says each change of the record and each alarm
        // that begins or ends on standard error (and each of the board too, in a counted run).
        plan.notices = NoticeRoute::standard_error;
        plan.board_lines = counted ? BoardLines::each_change : BoardLines::none;
    }
    plan.reopens_log_on_hangup = settings.headless && plan.keeps_record;
    plan.reloads_on_hangup = settings.headless && !settings.config_path.empty();
    plan.failed_reading_exits_3 = settings.headless || counted;
    return plan;
}

linux_platform::LinePriority journal_priority(NoticeLevel level) {
    return level == NoticeLevel::warning ? linux_platform::LinePriority::warning
                                         : linux_platform::LinePriority::info;
}

int run_monitor(const std::vector<std::string_view>& arguments, MonitorPlatform& platform) {
    // The monitor's three ports: status 796, base 797, high byte 798.
    const board::BoardPorts ports = program::board_ports(base_address);
    MonitorOptions options(platform.files);
    // --test-alarm: the command once, as the user the run goes on as, its output on standard
    // error, bounded by its timeout and the end's grace.
    options.run_test_alarm = [](const RunSettings& given, std::vector<std::string>& lines) {
        linux_platform::AlarmCommandRunner runner(
            {given.alarm_command, given.alarm_command_timeout});
        alarm_command::AlarmEvent event;
        event.event = alarm_command::EventKind::test;
        event.monitor = given.monitor_name();
        event.time = log_time_text(unix_time_now_ms());
        runner.post(event);
        runner.wait_until_idle(given.alarm_command_timeout + std::chrono::seconds(10));
        runner.finish();
        lines = runner.take_lines();
        return runner.succeeded() == 1 && runner.failed() == 0;
    };
    program::StartupPlatform startup{
        platform.system_calls, platform.terminal_factory, platform.monotonic_clock,
        console::apply_real_arithmetic_settings, &platform.headless_factory};
    startup.comedi_layer = &platform.comedi_layer;
    startup.iio_layer = &platform.iio_layer;
    program::StartResult started =
        program::start_program("tcmon", arguments, options.program_options(),
                               board::PortRange{ports.status_port, ports.high_byte_port}, startup);
    if (!started.run) {
        return program::print_early_exit(started.early_exit);
    }
    program::ProgramRun& run = *started.run;
    const RunSettings& settings = options.settings();
    RunFiles& files = options.files();
    linux_platform::HeadlessPlatform* headless = platform.headless_factory.platform();

    // The service manager that started the run, if one did, hears of its start, each pass and
    // its end; the end first, before the record's writer takes its time to drain.
    core::ServiceNotifier& service = platform.service;
    run.at_end([&service] { service.stopping(); });

    ScanState state(run.screen().screen_shown());
    state.conversion = settings.conversion_settings();
    state.module_count = settings.module_count;
    state.setups = settings.thermocouple_setups();
    const RunPlan plan = plan_run(settings);

    // The record: a writer thread fed each pass, stopped (with its time to drain) at every end.
    std::optional<record::RecordWriter> writer;
    std::optional<PassLines> pass_lines;
    std::optional<WriterRecordSink> record_sink;
    if (plan.keeps_record) {
        writer.emplace(platform.files, platform.monotonic_clock, files.log, files.metrics,
                       settings.record_labels(), record::WriterSettings{},
                       std::move(files.setup_history));
        // What never reached the files is said once the terminal is put back, and the run
        // exits 1.
        run.at_end([&writer, &run] {
            for (std::string& line : record_end_lines(writer->stop())) {
                run.end().fail_at_end(std::move(line));
            }
        });
    }
    if (plan.writes_pass_lines && headless != nullptr) {
        pass_lines.emplace(settings.pass_output, settings.record_labels(),
                           headless->standard_output());
    }
    if (writer || pass_lines) {
        record_sink.emplace(writer ? &*writer : nullptr, pass_lines ? &*pass_lines : nullptr);
        state.record = &*record_sink;
    }
    // A headless run's SIGHUP: the writer looks at the log's path at once (a rotation), and
    // the set-up file is read again at the next safe point between passes (a reload).
    bool reload_pending = false;
    if (plan.reopens_log_on_hangup || plan.reloads_on_hangup) {
        linux_platform::set_reopen_action([&writer, &reload_pending, &plan] {
            if (writer) {
                writer->reopen_log();
            }
            reload_pending = plan.reloads_on_hangup;
        });
    }
    auto say = [headless](const std::string& line, linux_platform::LinePriority priority) {
        if (headless != nullptr) {
            headless->error_lines().write("tcmon: " + line, priority);
        }
    };
    auto reload_if_asked = [&] {
        if (!reload_pending) {
            return;
        }
        reload_pending = false;
        service.reloading();
        const bool had_setups = state.setups != nullptr;
        const SetupReload reload = options.reload();
        const std::string shown_file = record::shown_path(settings.config_path);
        if (!reload.taken) {
            say("set-up refused, the one in use kept: " + reload.refusal,
                linux_platform::LinePriority::warning);
            service.reloaded("set-up refused, the one in use kept");
            return;
        }
        state.conversion = settings.conversion_settings();
        // A run that had set-ups keeps them, so that an alarm the new file ends is said to end.
        state.setups = had_setups ? &settings.thermocouples : settings.thermocouple_setups();
        const record::RecordLabels labels = settings.record_labels();
        if (writer) {
            writer->change_setup(labels, reload.setup_changed
                                             ? setup::history_entry_body(settings.run_setup())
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
    switch (plan.notices) {
        case NoticeRoute::journal:
            if (headless != nullptr) {
                state.notice.set_error_lines(
                    [headless](std::string_view line, NoticeLevel level) {
                        headless->error_lines().write("tcmon: " + std::string(line),
                                                      journal_priority(level));
                    },
                    plan.board_lines);
            }
            break;
        case NoticeRoute::standard_error:
            state.notice.set_error_lines(
                [&run](std::string_view line, NoticeLevel) { run.end().report_error(line); },
                plan.board_lines);
            break;
        case NoticeRoute::row_25_only:
            break;
    }

    // The lab's alarm command: a runner of its own that the pass hands each alarm's begin,
    // change and end to; its lines go where the run's notices go, and in a run whose screen is
    // shown the newest stands on row 25 for a while.
    std::optional<linux_platform::AlarmCommandRunner> alarm_runner;
    std::optional<PostingAlarmEvents> alarm_events;
    constexpr auto command_notice_shown = std::chrono::seconds(10);
    core::MonotonicClock::TimePoint command_notice_until{};
    auto say_command_line = [&](const std::string& line) {
        if (run.screen().screen_shown()) {
            state.command_notice.clear();
            state.command_notice.append(line);
            command_notice_until = platform.monotonic_clock.now() + command_notice_shown;
        } else if (headless != nullptr) {
            headless->error_lines().write("tcmon: " + line, linux_platform::LinePriority::warning);
        } else {
            run.end().report_error(line);
        }
    };
    if (!settings.alarm_command.empty() && state.setups != nullptr) {
        alarm_runner.emplace(linux_platform::AlarmCommandSettings{
            settings.alarm_command, settings.alarm_command_timeout,
            run.screen().screen_shown() ? linux_platform::CommandOutput::captured
                                        : linux_platform::CommandOutput::standard_error});
        alarm_events.emplace(
            [&alarm_runner](const alarm_command::AlarmEvent& event) { alarm_runner->post(event); },
            std::string(settings.monitor_name()));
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

    if (!files.start_notice.empty()) {
        // An older log of another installation was moved aside.
        if (headless != nullptr) {
            say(files.start_notice, linux_platform::LinePriority::info);
        } else {
            run.end().report_error(files.start_notice);
        }
    }
    draw_startup_screen(run.screen());
    // On a comedi board, module m's input i is analogue input 8m + i.
    board::Handshake handshake(run.board().bus(), ports, platform.monotonic_clock,
                               core::end_pending, run.board().sample_source(),
                               board::AnalogueInputMap{inputs_per_module});
    MeasurementContext board{handshake, run.clock(), platform.monotonic_clock};
    service.ready();
    for (std::uint64_t passes = 1;; ++passes) {
        if (alarm_runner) {
            for (const std::string& line : alarm_runner->take_lines()) {
                say_command_line(line);
            }
            if (!state.command_notice.empty() &&
                platform.monotonic_clock.now() >= command_notice_until) {
                state.command_notice.clear();
            }
        }
        const core::MonotonicClock::TimePoint pass_start = platform.monotonic_clock.now();
        scan_pass(board, run.screen(), state);
        service.pass_done(passes, readings_taken(state.pass),
                          readings_per_pass(state.module_count));
        if (!state.every_reading_answered && plan.failed_reading_exits_3) {
            run.end().set_normal_end_code(core::exit_code::reading_failed);
        }
        if (headless != nullptr) {
            core::honour_end_request();
            linux_platform::carry_out_reopen_request();
            reload_if_asked();
        } else if (!run.poll_key().empty()) {
            run.end().end_program(core::exit_code::normal);
        }
        if (settings.pass_count && passes >= *settings.pass_count) {
            run.end().end_program(core::exit_code::normal);
        }
        if (settings.interval_s) {
            // The pause wakes for a signal and carries out a rotation's reopen and an end at
            // once; the watchdog hears of the run, and a reload is taken, between pauses.
            const IntervalWaitEnd end = wait_for_next_pass(
                platform.monotonic_clock, pass_start + std::chrono::seconds(*settings.interval_s),
                headless != nullptr ? headless_look_ms : screen_look_ms,
                [&run](std::chrono::microseconds duration) { run.clock().pause(duration); },
                [&] {
                    service.still_alive();
                    // What the lab's alarm command said (its exit, its timeout), at once.
                    if (alarm_runner) {
                        for (const std::string& line : alarm_runner->take_lines()) {
                            say_command_line(line);
                        }
                    }
                    if (headless != nullptr) {
                        core::honour_end_request();
                        linux_platform::carry_out_reopen_request();
                        reload_if_asked();
                        return false;
                    }
                    return !run.poll_key().empty();
                });
            if (end == IntervalWaitEnd::ended) {
                run.end().end_program(core::exit_code::normal);
            }
        }
    }
}

}  // namespace tcmon
