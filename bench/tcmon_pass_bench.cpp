// One scan pass of the monitor on the simulated board with the real clock: its time against
// the floor of 16 settling waits of 0.06 s, and the processor time it takes.
#include <benchmark/benchmark.h>

#include <ctime>

#include "board/sim_scene.h"
#include "board/simulated_board.h"
#include "console/terminal/local_clock.h"
#include "console/testing/screen_fixture.h"
#include "tcmon/scan_pass.h"

namespace {

double process_cpu_s() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void monitor_scan_pass(benchmark::State& state) {
    console::testing::ConsoleFixture f;
    console::terminal::LocalClock clock(f.view);
    std::string error;
    auto scene = board::parse_sim_scene("3=55032,19=55032,1=33000,17=40000", error);
    auto board = board::make_scene_board(*scene);
    tcmon::MeasurementContext context{*board, board::board_ports(tcmon::base_address), clock};
    tcmon::ScanState scan_state;
    constexpr double floor_s = 16 * 0.06;
    double cpu_before = process_cpu_s();
    auto wall_before = std::chrono::steady_clock::now();
    for (auto _ : state) {
        tcmon::scan_pass(context, f.screen, scan_state);
    }
    double wall_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
    double passes = static_cast<double>(state.iterations());
    state.counters["times_floor"] = wall_s / passes / floor_s;
    state.counters["cpu_percent"] = 100.0 * (process_cpu_s() - cpu_before) / wall_s;
}
BENCHMARK(monitor_scan_pass)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
