// What the lab's alarm command costs the monitor. The pass: one scan pass on the simulated
// board with the real clock while every thermocouple's alarm begins or ends at every pass,
// with a command that sleeps a minute at each event, against the same passes with no command
// beside it. The flood: 1000 flapping alarm events handed to the runner of a command that
// sleeps a minute, the growth of the process's resident memory against the same flood to a
// command that exits at once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "board/sim_scene.h"
#include "board/simulated_board.h"
#include "console/testing/screen_fixture.h"
#include "platform/linux/alarm_command_runner.h"
#include "platform/linux/local_clock.h"
#include "program/board_address.h"
#include "tcmon/alarm_events.h"
#include "tcmon/scan_pass.h"
#include "tcmon/writer_record_sink.h"

namespace {

// The process's resident memory and its peak, in KiB, from /proc/self/status.
double status_kib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":")) {
            return std::stod(line.substr(field.size() + 1));
        }
    }
    return 0.0;
}

enum class Command { none, sleeps_a_minute };

void pass_while_alarms_flap(benchmark::State& state, Command command) {
    console::testing::ConsoleFixture f;
    core::SteadyClock monotonic_clock;
    linux_platform::LocalClock clock(monotonic_clock, f.view);
    std::string error;
    auto scene = board::parse_sim_scene("3=55032,19=55032", error);
    auto board = board::make_scene_board(*scene);
    board::Handshake handshake(*board, program::board_ports(tcmon::base_address), monotonic_clock);
    tcmon::MeasurementContext context{handshake, clock, monotonic_clock};
    tcmon::ScanState scan_state(f.screen.screen_shown());
    setup::ThermocoupleSetups setups{};
    scan_state.setups = &setups;

    std::optional<linux_platform::AlarmCommandRunner> runner;
    double post_s = 0.0;
    std::optional<tcmon::PostingAlarmEvents> events;
    if (command == Command::sleeps_a_minute) {
        runner.emplace(
            linux_platform::AlarmCommandSettings{{"/bin/sleep", "60"}, std::chrono::seconds(90)});
        events.emplace(
            [&](const alarm_command::AlarmEvent& event) {
                const auto start = std::chrono::steady_clock::now();
                runner->post(event);
                post_s +=
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            },
            "bench");
        scan_state.alarm_events = &*events;
    }
    double pass_s = 0.0;
    bool above = true;
    for (auto _ : state) {
        // Every thermocouple (all read 25.0) in alarm at one pass, out of it at the next.
        for (auto& module : setups) {
            for (setup::ThermocoupleSetup& tc : module) {
                tc.high_c = above ? 20.0 : 30.0;
            }
        }
        above = !above;
        const auto start = std::chrono::steady_clock::now();
        tcmon::scan_pass(context, f.screen, scan_state);
        pass_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (runner) {
            benchmark::DoNotOptimize(runner->take_lines());
        }
    }
    const double passes = static_cast<double>(state.iterations());
    state.counters["pass_s"] = pass_s / passes;
    state.counters["post_us_per_pass"] = post_s / passes * 1e6;
    if (runner) {
        runner->finish();  // the sleeping commands: 5 s, then SIGTERM
    }
}

void flood(benchmark::State& state, const std::vector<std::string>& command) {
    double growth_kib = 0.0;
    double peak_growth_kib = 0.0;
    for (auto _ : state) {
        const double before_kib = status_kib("VmRSS");
        linux_platform::AlarmCommandRunner runner({command, std::chrono::seconds(90)});
        for (int i = 0; i < 1000; ++i) {
            alarm_command::AlarmEvent event;
            event.event =
                i % 2 == 0 ? alarm_command::EventKind::begin : alarm_command::EventKind::end;
            event.module = i % 12 / 6;
            event.tc_number = i % 6 + 1;
            event.name = "furnace zone 1";
            event.kind = "high";
            event.severity = "warning";
            event.time = "2027-01-04T13:26:01.000+00:00";
            runner.post(event);
        }
        // Give the runner's thread time to take them all in.
        runner.wait_until_idle(std::chrono::milliseconds(500));
        const double after_kib = status_kib("VmRSS");
        growth_kib += after_kib - before_kib;
        peak_growth_kib = std::max(peak_growth_kib, after_kib - before_kib);
        state.PauseTiming();
        runner.finish();
        state.ResumeTiming();
    }
    state.counters["rss_growth_kib"] = growth_kib / static_cast<double>(state.iterations());
    state.counters["rss_growth_peak_kib"] = peak_growth_kib;
}

void BM_PassAlarmsFlapNoCommand(benchmark::State& state) {
    pass_while_alarms_flap(state, Command::none);
}
void BM_PassAlarmsFlapCommandSleepsAMinute(benchmark::State& state) {
    pass_while_alarms_flap(state, Command::sleeps_a_minute);
}
void BM_FloodCommandExitsAtOnce(benchmark::State& state) {
    flood(state, {"/bin/true"});
}
void BM_FloodCommandSleepsAMinute(benchmark::State& state) {
    flood(state, {"/bin/sleep", "60"});
}

BENCHMARK(BM_PassAlarmsFlapNoCommand)->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PassAlarmsFlapCommandSleepsAMinute)->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodCommandExitsAtOnce)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodCommandSleepsAMinute)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
