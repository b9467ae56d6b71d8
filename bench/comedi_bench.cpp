// One sample's cost through the comedi board: a reading of 100 samples (tcmon's) as one read
// instruction, and single-sample readings (one instruction each), on the device in
// $COMEDI_DEVICE (default /dev/comedi0: comedi_test in the test machine), and the same on a
// fake of the comedi layer for the board's own share without the kernel.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "board/comedi_board.h"
#include "board/testing/fake_comedi_layer.h"
#include "driver_readings.h"
#include "platform/linux/linux_comedi_layer.h"

namespace {

std::string device_path() {
    const char* named = std::getenv("COMEDI_DEVICE");
    return named != nullptr ? named : std::string(board::default_comedi_device);
}

void run_readings(benchmark::State& state, board::ComediLayer& layer) {
    std::string error;
    const auto access = board::open_comedi_board("comedi_bench", device_path(), layer, error);
    bench::run_driver_readings(state, access, error, 0x03);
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
