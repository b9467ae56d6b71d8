// One sample's cost through the comedi board: a reading of 100 samples (tcmon's) as one read
// instruction, and single-sample readings (one instruction each), on the device in
// $COMEDI_DEVICE (default /dev/comedi0: comedi_test in the test machine), and the same on a
// fake of the comedi layer for the board's own share without the kernel.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "board/comedi_board.h"
#include "board/handshake.h"
#include "board/testing/fake_comedi_layer.h"
#include "core/monotonic_clock.h"
#include "platform/linux/linux_comedi_layer.h"

namespace {

constexpr board::BoardPorts ports_797{797, 796, 798};

std::string device_path() {
    const char* named = std::getenv("COMEDI_DEVICE");
    return named != nullptr ? named : std::string(board::default_comedi_device);
}

void run_readings(benchmark::State& state, board::ComediLayer& layer) {
    std::string error;
    auto access = board::open_comedi_board("comedi_bench", device_path(), layer, error);
    if (!access) {
        state.SkipWithError(error.c_str());
        return;
    }
    core::SteadyClock clock;
    board::Handshake handshake(access->bus(), ports_797, clock, nullptr, access->sample_source(),
                               board::AnalogueInputMap{8});
    const auto samples_per_reading = static_cast<int>(state.range(0));
    handshake.select_channel(0x03);
    for (auto _ : state) {
        auto sum = handshake.sum_samples(samples_per_reading);
        if (sum.wait != board::BusyWait::ready) {
            state.SkipWithError(std::string(handshake.board_notice(false)).c_str());
            return;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["per_sample"] = benchmark::Counter(
        static_cast<double>(samples_per_reading),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReadingOnComediDevice(benchmark::State& state) {
    linux_platform::LinuxComediLayer layer;
    run_readings(state, layer);
}
BENCHMARK(BM_ReadingOnComediDevice)->Arg(100)->Arg(40)->Arg(1);

void BM_ReadingOnFakeComediLayer(benchmark::State& state) {
    board::testing::FakeComediLayer layer;
    run_readings(state, layer);
}
BENCHMARK(BM_ReadingOnFakeComediLayer)->Arg(100)->Arg(1);

}  // namespace
