// The cost of the screen path: the monitor's table of twelve formatted fields, and one display
// pass of the viewer (160 samples and its screen writes) on a simulated board with no
// conversion time.
#include <benchmark/benchmark.h>

#include "adcview/display_pass.h"
#include "board/sim_scene.h"
#include "board/simulated_board.h"
#include "console/testing/screen_fixture.h"

namespace {

void write_monitor_table(benchmark::State& state) {
    console::testing::ConsoleFixture f;
    float temperature = 23.45f;
    for (auto _ : state) {
        for (int module = 0; module < 2; ++module) {
            for (int row = 3; row <= 8; ++row) {
                f.screen.set_cursor(row, 16 * module + 12);
                f.screen.write_formatted("####.#    ", temperature, screen::item_end::none);
                temperature += 0.37f;
            }
        }
        if (temperature > 1500.0f) {
            temperature = -200.0f;
        }
        benchmark::DoNotOptimize(f.cells.at(3, 12));
    }
}
BENCHMARK(write_monitor_table);

void viewer_display_pass(benchmark::State& state) {
    console::testing::ConsoleFixture f;
    std::string error;
    auto scene = board::parse_sim_scene(
        "busy=0,0=32768/32769,16=1000,32=40000/40001,48=65535,din=on", error);
    auto board = board::make_scene_board(*scene);
    core::SteadyClock monotonic_clock;
    board::Handshake handshake(*board, {797, 796, 798}, monotonic_clock);
    program::NoticeRow notice(f.screen.screen_shown());
    for (auto _ : state) {
        adcview::display_pass(handshake, f.screen, notice);
        benchmark::DoNotOptimize(f.cells.at(5, 20));
    }
}
BENCHMARK(viewer_display_pass);

}  // namespace
