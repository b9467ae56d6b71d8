// One sample's cost through the IIO board: a reading of 100 samples (tcmon's) and single-sample
// readings, each sample a bounded read of the raw attribute, on the device in $IIO_DEVICE
// (default iio:device0: an ads1015 on i2c-stub in the test machine), and the same on a tree of
// plain files laid out as sysfs, for the board's and the bounded read's own share without a
// driver.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "board/handshake.h"
#include "board/iio_board.h"
#include "core/monotonic_clock.h"
#include "platform/linux/linux_iio_layer.h"

namespace {

constexpr board::BoardPorts ports_797{797, 796, 798};

void run_readings(benchmark::State& state, board::IioLayer& layer, const std::string& device) {
    std::string error;
    const auto names = board::parse_iio_device_names(device, error);
    auto access = names ? board::open_iio_board("iio_bench", *names, layer, error) : nullptr;
    if (!access) {
        state.SkipWithError(error.c_str());
        return;
    }
    core::SteadyClock clock;
    board::Handshake handshake(access->bus(), ports_797, clock, nullptr, access->sample_source(),
                               board::AnalogueInputMap{8});
    const auto samples_per_reading = static_cast<int>(state.range(0));
    handshake.select_channel(0x00);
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

void BM_ReadingOnIioDevice(benchmark::State& state) {
    const char* named = std::getenv("IIO_DEVICE");
    linux_platform::LinuxIioLayer layer;
    run_readings(state, layer, named != nullptr ? named : "iio:device0");
}
BENCHMARK(BM_ReadingOnIioDevice)->Arg(100)->Arg(1);

// A device folder of plain files, as sysfs shows one converter.
void BM_ReadingOnPlainFiles(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("iio_bench." + std::to_string(getpid()));
    fs::create_directories(root / "bus/iio/devices");
    fs::create_directories(root / "devices/iio:device0");
    std::ofstream(root / "devices/iio:device0/in_voltage0_raw") << "291\n";
    std::ofstream(root / "devices/iio:device0/in_voltage0_scale") << "1.000000000\n";
    fs::create_directory_symlink("../../../devices/iio:device0",
                                 root / "bus/iio/devices/iio:device0");
    {
        linux_platform::LinuxIioLayer layer(root.string());
        run_readings(state, layer, "iio:device0");
    }
    fs::remove_all(root);
}
BENCHMARK(BM_ReadingOnPlainFiles)->Arg(100)->Arg(1);

}  // namespace
